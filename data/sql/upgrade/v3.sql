-- Version 2 to 3 on a database file (and, translated like the schema, on PostgreSQL): users can
-- be switched off, and the web server keeps its sessions in the database.
ALTER TABLE users ADD COLUMN Disabled INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0;
CREATE TABLE VelmoraSession (
    SessionKey INTEGER PRIMARY KEY AUTOINCREMENT,
    TokenHash TEXT NOT NULL UNIQUE,
    UserKey INTEGER NOT NULL,
    Address TEXT,
    Since DATE,
    LastRequest DATE
);
