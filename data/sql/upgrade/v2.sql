-- Version 1 to 2 on a database file (and, translated like the schema, on PostgreSQL). A file of
-- version 1 may hold some of these already (they were added while the version stayed 1), so each
-- statement keeps what is there. The person usage view, which now sums the jobs before it joins
-- the names, comes with the views that every upgrade writes anew.
CREATE INDEX IF NOT EXISTS ix_Person_EmailAddress ON Person (lower(trim(EmailAddress)));
CREATE INDEX IF NOT EXISTS ix_Person_BirthMonthDay ON Person (strftime('%m-%d', Birthday + 2415018.5));
CREATE INDEX IF NOT EXISTS ix_Company_Email ON Company (lower(trim(Email)));
CREATE INDEX IF NOT EXISTS ix_Document_DateRepl ON Document (Replied, DateRepl);
