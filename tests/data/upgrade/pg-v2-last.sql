
CREATE EXTENSION IF NOT EXISTS citext;
-- SQLite compares a text column with a number as texts ("StatusR > 0": the text has a value
-- that sorts after "0"); PostgreSQL has no such operators, so they are made here.
CREATE FUNCTION velmora_text_cmp(citext, integer) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT CASE WHEN $1 < $2::text::citext THEN -1 WHEN $1 > $2::text::citext THEN 1
                      ELSE 0 END $$;
CREATE FUNCTION velmora_text_lt(citext, integer) RETURNS boolean LANGUAGE sql IMMUTABLE
    AS $$ SELECT velmora_text_cmp($1, $2) < 0 $$;
CREATE FUNCTION velmora_text_le(citext, integer) RETURNS boolean LANGUAGE sql IMMUTABLE
    AS $$ SELECT velmora_text_cmp($1, $2) <= 0 $$;
CREATE FUNCTION velmora_text_gt(citext, integer) RETURNS boolean LANGUAGE sql IMMUTABLE
    AS $$ SELECT velmora_text_cmp($1, $2) > 0 $$;
CREATE FUNCTION velmora_text_ge(citext, integer) RETURNS boolean LANGUAGE sql IMMUTABLE
    AS $$ SELECT velmora_text_cmp($1, $2) >= 0 $$;
CREATE FUNCTION velmora_text_eq(citext, integer) RETURNS boolean LANGUAGE sql IMMUTABLE
    AS $$ SELECT velmora_text_cmp($1, $2) = 0 $$;
CREATE FUNCTION velmora_text_ne(citext, integer) RETURNS boolean LANGUAGE sql IMMUTABLE
    AS $$ SELECT velmora_text_cmp($1, $2) <> 0 $$;
CREATE OPERATOR < (LEFTARG = citext, RIGHTARG = integer, FUNCTION = velmora_text_lt);
CREATE OPERATOR <= (LEFTARG = citext, RIGHTARG = integer, FUNCTION = velmora_text_le);
CREATE OPERATOR > (LEFTARG = citext, RIGHTARG = integer, FUNCTION = velmora_text_gt);
CREATE OPERATOR >= (LEFTARG = citext, RIGHTARG = integer, FUNCTION = velmora_text_ge);
CREATE OPERATOR = (LEFTARG = citext, RIGHTARG = integer, FUNCTION = velmora_text_eq);
CREATE OPERATOR <> (LEFTARG = citext, RIGHTARG = integer, FUNCTION = velmora_text_ne);
-- total() is 0.0 over no rows, so sums are never Null and divide in floating point.
CREATE AGGREGATE total(double precision) (SFUNC = float8pl, STYPE = double precision,
                                          INITCOND = '0');
-- The whole days, then the fraction as a time of day rounded to the millisecond, as SQLite and
-- the program read a serial number (a fraction a hair below 14:30 is 14:30).
CREATE FUNCTION velmora_time(double precision) RETURNS timestamp LANGUAGE sql IMMUTABLE
    AS $$ SELECT timestamp '1899-12-30' + trunc($1) * interval '1 day'
                 + round(abs($1 - trunc($1)) * 86400000) * interval '1 millisecond' $$;
-- SQLite's strftime over a Julian day number, for the formats the schema uses.
CREATE FUNCTION strftime(text, double precision) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT replace(replace(replace(replace(replace(replace($1,
                     '%Y', to_char(t, 'YYYY')), '%m', to_char(t, 'MM')), '%d', to_char(t, 'DD')),
                     '%H', to_char(t, 'HH24')), '%M', to_char(t, 'MI')), '%S', to_char(t, 'SS'))
          FROM (SELECT velmora_time($2 - 2415018.5) AS t) s $$;
CREATE FUNCTION year(double precision) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT extract(year FROM velmora_time($1))::integer $$;
CREATE FUNCTION month(double precision) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT extract(month FROM velmora_time($1))::integer $$;
CREATE FUNCTION day(double precision) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT extract(day FROM velmora_time($1))::integer $$;
CREATE FUNCTION hour(double precision) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT extract(hour FROM velmora_time($1))::integer $$;
CREATE FUNCTION minute(double precision) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT extract(minute FROM velmora_time($1))::integer $$;
CREATE FUNCTION second(double precision) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT floor(extract(second FROM velmora_time($1)))::integer $$;
CREATE FUNCTION weekday(double precision) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT extract(dow FROM velmora_time($1))::integer + 1 $$;
CREATE FUNCTION jetnow() RETURNS double precision LANGUAGE sql STABLE
    AS $$ SELECT extract(epoch FROM localtimestamp - timestamp '1899-12-30') / 86400.0 $$;
CREATE FUNCTION ucase(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT upper($1) $$;
CREATE FUNCTION lcase(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT lower($1) $$;
CREATE FUNCTION iif(boolean, anycompatible, anycompatible) RETURNS anycompatible
    LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN $1 THEN $2 ELSE $3 END $$;
CREATE FUNCTION nz(anycompatible, anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE
    AS $$ SELECT coalesce($1, $2) $$;
CREATE FUNCTION nz(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce($1, '') $$;
CREATE FUNCTION nz(double precision) RETURNS double precision LANGUAGE sql IMMUTABLE
    AS $$ SELECT $1 $$;
CREATE FUNCTION jetleft(text, integer) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT left($1, greatest($2, 0)) $$;
CREATE FUNCTION jetright(text, integer) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT right($1, greatest($2, 0)) $$;
CREATE FUNCTION mid(text, integer) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT substr($1, greatest($2, 1)) $$;
CREATE FUNCTION mid(text, integer, integer) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT substr($1, greatest($2, 1), greatest($3, 0)) $$;
CREATE FUNCTION len(text) RETURNS integer LANGUAGE sql IMMUTABLE AS $$ SELECT length($1) $$;
CREATE FUNCTION instr(integer, text, text) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT CASE WHEN p = 0 THEN 0 ELSE p + greatest($1, 1) - 1 END
          FROM (SELECT position(lower($3) IN lower(substr($2, greatest($1, 1)))) AS p) s $$;
CREATE FUNCTION jetint(double precision) RETURNS double precision LANGUAGE sql IMMUTABLE
    AS $$ SELECT floor($1) $$;
CREATE FUNCTION fix(double precision) RETURNS double precision LANGUAGE sql IMMUTABLE
    AS $$ SELECT trunc($1) $$;
-- Halves round to even, as on SQLite (round() of a double is rint()).
CREATE FUNCTION clng(double precision) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT round($1)::integer $$;
CREATE FUNCTION cdbl(double precision) RETURNS double precision LANGUAGE sql IMMUTABLE
    AS $$ SELECT $1 $$;
CREATE FUNCTION cstr(anycompatible) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT $1::text $$;
CREATE FUNCTION val(text) RETURNS double precision LANGUAGE sql IMMUTABLE
    AS $$ SELECT coalesce(substring(regexp_replace($1, '\s', '', 'g')
                                    FROM '^[-+]?[0-9]*\.?[0-9]+(?:[eEdD][-+]?[0-9]+)?')::double precision, 0) $$;
CREATE FUNCTION str(double precision) RETURNS text LANGUAGE sql IMMUTABLE
    AS $$ SELECT CASE WHEN $1 >= 0 THEN ' ' ELSE '' END || $1::text $$;

CREATE DOMAIN jetdate AS double precision;
-- Velmora record tables.
--
-- Conventions: every key is INTEGER PRIMARY KEY AUTOINCREMENT, so a deleted key is never handed
-- out again. A field that refers to another record holds that record's key, 0 meaning "none".
-- Dates are serial day numbers (days since 30 December 1899, the time as the fraction), declared
-- DATE. Quantities, amounts, prices, rates and hours are REAL so that "/" divides in floating
-- point. Text compares without case, as the program's SQL expects.
--
-- Numbers that the program reads with Null counting as 0 are NOT NULL ON CONFLICT REPLACE
-- DEFAULT 0: a writer that stores Null gets the default instead of an error, so sums, keys and
-- flags never hold Null. Dates and texts may hold Null.
--
-- Material signs: receipts are stored positive and use in tasks (and shipments) negative, so the
-- stock on hand is the plain sum of Quantity; the actual work entry shows consumption as positive
-- numbers, and the views that report a task's or project's materials present it as positive.
--
-- Stored totals (Task.EstimateCost and Task.ActualCost, Material.OnHand) are kept equal to the sums
-- over their detail rows by the triggers, whoever writes, so lists can show and sort them cheaply.

CREATE TABLE Project (
    PKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    ProjectName citext CHECK (length(ProjectName) <= 60),
    PrFullname citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    StartDate jetdate,
    DeliveryDate jetdate,
    EstimateCost double precision NOT NULL DEFAULT 0,
    Percent INTEGER NOT NULL DEFAULT 0,
    Client INTEGER NOT NULL DEFAULT 0,
    Manager INTEGER NOT NULL DEFAULT 0,
    Status INTEGER NOT NULL DEFAULT 1,
    Priority INTEGER NOT NULL DEFAULT 0,
    Department citext,
    Comments citext,
    Categories INTEGER NOT NULL DEFAULT 0,
    cType INTEGER NOT NULL DEFAULT 0,
    UserRecord INTEGER NOT NULL DEFAULT 0,
    TimeRecord jetdate
);
COMMENT ON TABLE Project IS 'Project';
COMMENT ON COLUMN Project.PKey IS 'PKey';
COMMENT ON COLUMN Project.ProjectName IS 'ProjectName';
COMMENT ON COLUMN Project.PrFullname IS 'PrFullname';
COMMENT ON COLUMN Project.Parent IS 'Parent';
COMMENT ON COLUMN Project.StartDate IS 'StartDate';
COMMENT ON COLUMN Project.DeliveryDate IS 'DeliveryDate';
COMMENT ON COLUMN Project.EstimateCost IS 'EstimateCost';
COMMENT ON COLUMN Project.Percent IS 'Percent';
COMMENT ON COLUMN Project.Client IS 'Client';
COMMENT ON COLUMN Project.Manager IS 'Manager';
COMMENT ON COLUMN Project.Status IS 'Status';
COMMENT ON COLUMN Project.Priority IS 'Priority';
COMMENT ON COLUMN Project.Department IS 'Department';
COMMENT ON COLUMN Project.Comments IS 'Comments';
COMMENT ON COLUMN Project.Categories IS 'Categories';
COMMENT ON COLUMN Project.cType IS 'cType';
COMMENT ON COLUMN Project.UserRecord IS 'UserRecord';
COMMENT ON COLUMN Project.TimeRecord IS 'TimeRecord';
CREATE FUNCTION Project_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.EstimateCost := coalesce(NEW.EstimateCost, 0);
    NEW.Percent := coalesce(NEW.Percent, 0);
    NEW.Client := coalesce(NEW.Client, 0);
    NEW.Manager := coalesce(NEW.Manager, 0);
    NEW.Status := coalesce(NEW.Status, 1);
    NEW.Priority := coalesce(NEW.Priority, 0);
    NEW.Categories := coalesce(NEW.Categories, 0);
    NEW.cType := coalesce(NEW.cType, 0);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER Project_nulls BEFORE INSERT OR UPDATE ON Project FOR EACH ROW EXECUTE FUNCTION Project_nulls();

CREATE TABLE Task (
    -- EstimateCost and ActualCost are kept equal to the task's expenses (TaskInfo) by triggers.
    PKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    TskName citext,
    Project INTEGER NOT NULL DEFAULT 0,
    StartDate jetdate,
    DeliveryDate jetdate,
    Duration INTEGER NOT NULL DEFAULT 0,
    UnitDuration INTEGER NOT NULL DEFAULT 3,
    LabourHours INTEGER NOT NULL DEFAULT 1,
    restDay INTEGER NOT NULL DEFAULT 2,
    PercentComplete INTEGER NOT NULL DEFAULT 0,
    EstimateCost double precision NOT NULL DEFAULT 0,
    ActualCost double precision NOT NULL DEFAULT 0,
    Manager INTEGER NOT NULL DEFAULT 0,
    Status INTEGER NOT NULL DEFAULT 1,
    Priority INTEGER NOT NULL DEFAULT 0,
    Department citext,
    Notes citext,
    Categories INTEGER NOT NULL DEFAULT 0,
    cType INTEGER NOT NULL DEFAULT 0,
    UserRecord INTEGER NOT NULL DEFAULT 0,
    TimeRecord jetdate
);
COMMENT ON TABLE Task IS 'Task';
COMMENT ON COLUMN Task.PKey IS 'PKey';
COMMENT ON COLUMN Task.TskName IS 'TskName';
COMMENT ON COLUMN Task.Project IS 'Project';
COMMENT ON COLUMN Task.StartDate IS 'StartDate';
COMMENT ON COLUMN Task.DeliveryDate IS 'DeliveryDate';
COMMENT ON COLUMN Task.Duration IS 'Duration';
COMMENT ON COLUMN Task.UnitDuration IS 'UnitDuration';
COMMENT ON COLUMN Task.LabourHours IS 'LabourHours';
COMMENT ON COLUMN Task.restDay IS 'restDay';
COMMENT ON COLUMN Task.PercentComplete IS 'PercentComplete';
COMMENT ON COLUMN Task.EstimateCost IS 'EstimateCost';
COMMENT ON COLUMN Task.ActualCost IS 'ActualCost';
COMMENT ON COLUMN Task.Manager IS 'Manager';
COMMENT ON COLUMN Task.Status IS 'Status';
COMMENT ON COLUMN Task.Priority IS 'Priority';
COMMENT ON COLUMN Task.Department IS 'Department';
COMMENT ON COLUMN Task.Notes IS 'Notes';
COMMENT ON COLUMN Task.Categories IS 'Categories';
COMMENT ON COLUMN Task.cType IS 'cType';
COMMENT ON COLUMN Task.UserRecord IS 'UserRecord';
COMMENT ON COLUMN Task.TimeRecord IS 'TimeRecord';
CREATE FUNCTION Task_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Project := coalesce(NEW.Project, 0);
    NEW.Duration := coalesce(NEW.Duration, 0);
    NEW.UnitDuration := coalesce(NEW.UnitDuration, 3);
    NEW.LabourHours := coalesce(NEW.LabourHours, 1);
    NEW.restDay := coalesce(NEW.restDay, 2);
    NEW.PercentComplete := coalesce(NEW.PercentComplete, 0);
    NEW.EstimateCost := coalesce(NEW.EstimateCost, 0);
    NEW.ActualCost := coalesce(NEW.ActualCost, 0);
    NEW.Manager := coalesce(NEW.Manager, 0);
    NEW.Status := coalesce(NEW.Status, 1);
    NEW.Priority := coalesce(NEW.Priority, 0);
    NEW.Categories := coalesce(NEW.Categories, 0);
    NEW.cType := coalesce(NEW.cType, 0);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER Task_nulls BEFORE INSERT OR UPDATE ON Task FOR EACH ROW EXECUTE FUNCTION Task_nulls();

CREATE TABLE Predecessor (
    PKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    TaskKey INTEGER NOT NULL DEFAULT 0,
    PredTask INTEGER NOT NULL DEFAULT 0,
    PredType INTEGER NOT NULL DEFAULT 1,
    Lag citext DEFAULT '0d',
    UserRecord INTEGER NOT NULL DEFAULT 0,
    TimeRecord jetdate
);
COMMENT ON TABLE Predecessor IS 'Predecessor';
COMMENT ON COLUMN Predecessor.PKey IS 'PKey';
COMMENT ON COLUMN Predecessor.TaskKey IS 'TaskKey';
COMMENT ON COLUMN Predecessor.PredTask IS 'PredTask';
COMMENT ON COLUMN Predecessor.PredType IS 'PredType';
COMMENT ON COLUMN Predecessor.Lag IS 'Lag';
COMMENT ON COLUMN Predecessor.UserRecord IS 'UserRecord';
COMMENT ON COLUMN Predecessor.TimeRecord IS 'TimeRecord';
CREATE FUNCTION Predecessor_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.TaskKey := coalesce(NEW.TaskKey, 0);
    NEW.PredTask := coalesce(NEW.PredTask, 0);
    NEW.PredType := coalesce(NEW.PredType, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER Predecessor_nulls BEFORE INSERT OR UPDATE ON Predecessor FOR EACH ROW EXECUTE FUNCTION Predecessor_nulls();

CREATE TABLE PersonJob (
    -- Estimate rows have EstJobHours <> 0, actual rows JobHours <> 0.
    PKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    TaskKey INTEGER NOT NULL DEFAULT 0,
    PersonKey INTEGER NOT NULL DEFAULT 0,
    DateFrom jetdate,
    DateTo jetdate,
    EstJobHours double precision NOT NULL DEFAULT 0,
    EstRate double precision NOT NULL DEFAULT 0,
    JobHours double precision NOT NULL DEFAULT 0,
    ActRate double precision NOT NULL DEFAULT 0,
    Company INTEGER NOT NULL DEFAULT 0,
    UserRecord INTEGER NOT NULL DEFAULT 0,
    TimeRecord jetdate
);
COMMENT ON TABLE PersonJob IS 'PersonJob';
COMMENT ON COLUMN PersonJob.PKey IS 'PKey';
COMMENT ON COLUMN PersonJob.TaskKey IS 'TaskKey';
COMMENT ON COLUMN PersonJob.PersonKey IS 'PersonKey';
COMMENT ON COLUMN PersonJob.DateFrom IS 'DateFrom';
COMMENT ON COLUMN PersonJob.DateTo IS 'DateTo';
COMMENT ON COLUMN PersonJob.EstJobHours IS 'EstJobHours';
COMMENT ON COLUMN PersonJob.EstRate IS 'EstRate';
COMMENT ON COLUMN PersonJob.JobHours IS 'JobHours';
COMMENT ON COLUMN PersonJob.ActRate IS 'ActRate';
COMMENT ON COLUMN PersonJob.Company IS 'Company';
COMMENT ON COLUMN PersonJob.UserRecord IS 'UserRecord';
COMMENT ON COLUMN PersonJob.TimeRecord IS 'TimeRecord';
CREATE FUNCTION PersonJob_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.TaskKey := coalesce(NEW.TaskKey, 0);
    NEW.PersonKey := coalesce(NEW.PersonKey, 0);
    NEW.EstJobHours := coalesce(NEW.EstJobHours, 0);
    NEW.EstRate := coalesce(NEW.EstRate, 0);
    NEW.JobHours := coalesce(NEW.JobHours, 0);
    NEW.ActRate := coalesce(NEW.ActRate, 0);
    NEW.Company := coalesce(NEW.Company, 0);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER PersonJob_nulls BEFORE INSERT OR UPDATE ON PersonJob FOR EACH ROW EXECUTE FUNCTION PersonJob_nulls();

CREATE TABLE MaterialAction (
    -- Receipts are stored positive, use in tasks and shipments negative: stock is the plain sum.
    -- TaskKey 0 is a receipt or shipment; estimate rows have EstQuantity <> 0, actual rows
    -- Quantity <> 0.
    PKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    MaterialKey INTEGER NOT NULL DEFAULT 0,
    TaskKey INTEGER NOT NULL DEFAULT 0,
    Company INTEGER NOT NULL DEFAULT 0,
    DocumentKey INTEGER NOT NULL DEFAULT 0,
    DateAct jetdate,
    EstQuantity double precision NOT NULL DEFAULT 0,
    EstPrice double precision NOT NULL DEFAULT 0,
    Quantity double precision NOT NULL DEFAULT 0,
    Price double precision NOT NULL DEFAULT 0,
    UserRecord INTEGER NOT NULL DEFAULT 0,
    TimeRecord jetdate
);
COMMENT ON TABLE MaterialAction IS 'MaterialAction';
COMMENT ON COLUMN MaterialAction.PKey IS 'PKey';
COMMENT ON COLUMN MaterialAction.MaterialKey IS 'MaterialKey';
COMMENT ON COLUMN MaterialAction.TaskKey IS 'TaskKey';
COMMENT ON COLUMN MaterialAction.Company IS 'Company';
COMMENT ON COLUMN MaterialAction.DocumentKey IS 'DocumentKey';
COMMENT ON COLUMN MaterialAction.DateAct IS 'DateAct';
COMMENT ON COLUMN MaterialAction.EstQuantity IS 'EstQuantity';
COMMENT ON COLUMN MaterialAction.EstPrice IS 'EstPrice';
COMMENT ON COLUMN MaterialAction.Quantity IS 'Quantity';
COMMENT ON COLUMN MaterialAction.Price IS 'Price';
COMMENT ON COLUMN MaterialAction.UserRecord IS 'UserRecord';
COMMENT ON COLUMN MaterialAction.TimeRecord IS 'TimeRecord';
CREATE FUNCTION MaterialAction_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.MaterialKey := coalesce(NEW.MaterialKey, 0);
    NEW.TaskKey := coalesce(NEW.TaskKey, 0);
    NEW.Company := coalesce(NEW.Company, 0);
    NEW.DocumentKey := coalesce(NEW.DocumentKey, 0);
    NEW.EstQuantity := coalesce(NEW.EstQuantity, 0);
    NEW.EstPrice := coalesce(NEW.EstPrice, 0);
    NEW.Quantity := coalesce(NEW.Quantity, 0);
    NEW.Price := coalesce(NEW.Price, 0);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER MaterialAction_nulls BEFORE INSERT OR UPDATE ON MaterialAction FOR EACH ROW EXECUTE FUNCTION MaterialAction_nulls();

CREATE TABLE MonAccountAction (
    -- Amounts above 0 are credits (money in), below 0 debits (money out).
    PKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    AccountKey INTEGER NOT NULL DEFAULT 0,
    TaskKey INTEGER NOT NULL DEFAULT 0,
    Person INTEGER NOT NULL DEFAULT 0,
    Company INTEGER NOT NULL DEFAULT 0,
    DocumentKey INTEGER NOT NULL DEFAULT 0,
    DateAct jetdate,
    EstAmount double precision NOT NULL DEFAULT 0,
    Amount double precision NOT NULL DEFAULT 0,
    EstCurrRate double precision NOT NULL DEFAULT 1,
    CurrRate double precision NOT NULL DEFAULT 1,
    UserRecord INTEGER NOT NULL DEFAULT 0,
    TimeRecord jetdate
);
COMMENT ON TABLE MonAccountAction IS 'MonAccountAction';
COMMENT ON COLUMN MonAccountAction.PKey IS 'PKey';
COMMENT ON COLUMN MonAccountAction.AccountKey IS 'AccountKey';
COMMENT ON COLUMN MonAccountAction.TaskKey IS 'TaskKey';
COMMENT ON COLUMN MonAccountAction.Person IS 'Person';
COMMENT ON COLUMN MonAccountAction.Company IS 'Company';
COMMENT ON COLUMN MonAccountAction.DocumentKey IS 'DocumentKey';
COMMENT ON COLUMN MonAccountAction.DateAct IS 'DateAct';
COMMENT ON COLUMN MonAccountAction.EstAmount IS 'EstAmount';
COMMENT ON COLUMN MonAccountAction.Amount IS 'Amount';
COMMENT ON COLUMN MonAccountAction.EstCurrRate IS 'EstCurrRate';
COMMENT ON COLUMN MonAccountAction.CurrRate IS 'CurrRate';
COMMENT ON COLUMN MonAccountAction.UserRecord IS 'UserRecord';
COMMENT ON COLUMN MonAccountAction.TimeRecord IS 'TimeRecord';
CREATE FUNCTION MonAccountAction_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.AccountKey := coalesce(NEW.AccountKey, 0);
    NEW.TaskKey := coalesce(NEW.TaskKey, 0);
    NEW.Person := coalesce(NEW.Person, 0);
    NEW.Company := coalesce(NEW.Company, 0);
    NEW.DocumentKey := coalesce(NEW.DocumentKey, 0);
    NEW.EstAmount := coalesce(NEW.EstAmount, 0);
    NEW.Amount := coalesce(NEW.Amount, 0);
    NEW.EstCurrRate := coalesce(NEW.EstCurrRate, 1);
    NEW.CurrRate := coalesce(NEW.CurrRate, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER MonAccountAction_nulls BEFORE INSERT OR UPDATE ON MonAccountAction FOR EACH ROW EXECUTE FUNCTION MonAccountAction_nulls();

CREATE TABLE Person (
    PKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Title citext,
    FirstName citext,
    MiddleName citext,
    LastName citext,
    Suffix citext,
    Fullname citext,
    JobTitle citext,
    Department citext,
    CompanyKey INTEGER NOT NULL DEFAULT 0,
    Company citext,
    Street citext,
    Street2 citext,
    Street3 citext,
    City citext,
    State citext,
    PostalCode citext,
    Country citext,
    Phone citext,
    Phone2 citext,
    MobilePhone citext,
    Fax citext,
    EmailAddress citext,
    Webpage citext,
    Birthday jetdate,
    HourlyRate double precision NOT NULL DEFAULT 0,
    Parent INTEGER NOT NULL DEFAULT 0,
    Notes citext,
    Categories INTEGER NOT NULL DEFAULT 0,
    cType INTEGER NOT NULL DEFAULT 0,
    UserRecord INTEGER NOT NULL DEFAULT 0,
    TimeRecord jetdate
);
COMMENT ON TABLE Person IS 'Person';
COMMENT ON COLUMN Person.PKey IS 'PKey';
COMMENT ON COLUMN Person.Title IS 'Title';
COMMENT ON COLUMN Person.FirstName IS 'FirstName';
COMMENT ON COLUMN Person.MiddleName IS 'MiddleName';
COMMENT ON COLUMN Person.LastName IS 'LastName';
COMMENT ON COLUMN Person.Suffix IS 'Suffix';
COMMENT ON COLUMN Person.Fullname IS 'Fullname';
COMMENT ON COLUMN Person.JobTitle IS 'JobTitle';
COMMENT ON COLUMN Person.Department IS 'Department';
COMMENT ON COLUMN Person.CompanyKey IS 'CompanyKey';
COMMENT ON COLUMN Person.Company IS 'Company';
COMMENT ON COLUMN Person.Street IS 'Street';
COMMENT ON COLUMN Person.Street2 IS 'Street2';
COMMENT ON COLUMN Person.Street3 IS 'Street3';
COMMENT ON COLUMN Person.City IS 'City';
COMMENT ON COLUMN Person.State IS 'State';
COMMENT ON COLUMN Person.PostalCode IS 'PostalCode';
COMMENT ON COLUMN Person.Country IS 'Country';
COMMENT ON COLUMN Person.Phone IS 'Phone';
COMMENT ON COLUMN Person.Phone2 IS 'Phone2';
COMMENT ON COLUMN Person.MobilePhone IS 'MobilePhone';
COMMENT ON COLUMN Person.Fax IS 'Fax';
COMMENT ON COLUMN Person.EmailAddress IS 'EmailAddress';
COMMENT ON COLUMN Person.Webpage IS 'Webpage';
COMMENT ON COLUMN Person.Birthday IS 'Birthday';
COMMENT ON COLUMN Person.HourlyRate IS 'HourlyRate';
COMMENT ON COLUMN Person.Parent IS 'Parent';
COMMENT ON COLUMN Person.Notes IS 'Notes';
COMMENT ON COLUMN Person.Categories IS 'Categories';
COMMENT ON COLUMN Person.cType IS 'cType';
COMMENT ON COLUMN Person.UserRecord IS 'UserRecord';
COMMENT ON COLUMN Person.TimeRecord IS 'TimeRecord';
CREATE FUNCTION Person_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.CompanyKey := coalesce(NEW.CompanyKey, 0);
    NEW.HourlyRate := coalesce(NEW.HourlyRate, 0);
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.Categories := coalesce(NEW.Categories, 0);
    NEW.cType := coalesce(NEW.cType, 0);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER Person_nulls BEFORE INSERT OR UPDATE ON Person FOR EACH ROW EXECUTE FUNCTION Person_nulls();

CREATE TABLE Company (
    PKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    CompanyName citext,
    Fullname citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    Contact citext,
    AltContact citext,
    ContactKey INTEGER NOT NULL DEFAULT 0,
    AltContactKey INTEGER NOT NULL DEFAULT 0,
    Phone1 citext,
    Phone2 citext,
    Fax citext,
    Email citext,
    Webpage citext,
    BillingAddress1 citext,
    BillingAddress2 citext,
    BillingAddress3 citext,
    BillingAddress4 citext,
    BillingCity citext,
    BillingState citext,
    BillingPostalCode citext,
    BillingCountry citext,
    ShippAddress1 citext,
    ShippAddress2 citext,
    ShippAddress3 citext,
    ShippAddress4 citext,
    ShippCity citext,
    ShippState citext,
    ShippPostalCode citext,
    ShippCountry citext,
    AccountNumber citext,
    Bank citext,
    CreditLimit double precision NOT NULL DEFAULT 0,
    PaymentTerm citext,
    ResaleNumber citext,
    InActive INTEGER NOT NULL DEFAULT 0,
    Comments citext,
    Categories INTEGER NOT NULL DEFAULT 0,
    cType INTEGER NOT NULL DEFAULT 0,
    UserRecord INTEGER NOT NULL DEFAULT 0,
    TimeRecord jetdate
);
COMMENT ON TABLE Company IS 'Company';
COMMENT ON COLUMN Company.PKey IS 'PKey';
COMMENT ON COLUMN Company.CompanyName IS 'CompanyName';
COMMENT ON COLUMN Company.Fullname IS 'Fullname';
COMMENT ON COLUMN Company.Parent IS 'Parent';
COMMENT ON COLUMN Company.Contact IS 'Contact';
COMMENT ON COLUMN Company.AltContact IS 'AltContact';
COMMENT ON COLUMN Company.ContactKey IS 'ContactKey';
COMMENT ON COLUMN Company.AltContactKey IS 'AltContactKey';
COMMENT ON COLUMN Company.Phone1 IS 'Phone1';
COMMENT ON COLUMN Company.Phone2 IS 'Phone2';
COMMENT ON COLUMN Company.Fax IS 'Fax';
COMMENT ON COLUMN Company.Email IS 'Email';
COMMENT ON COLUMN Company.Webpage IS 'Webpage';
COMMENT ON COLUMN Company.BillingAddress1 IS 'BillingAddress1';
COMMENT ON COLUMN Company.BillingAddress2 IS 'BillingAddress2';
COMMENT ON COLUMN Company.BillingAddress3 IS 'BillingAddress3';
COMMENT ON COLUMN Company.BillingAddress4 IS 'BillingAddress4';
COMMENT ON COLUMN Company.BillingCity IS 'BillingCity';
COMMENT ON COLUMN Company.BillingState IS 'BillingState';
COMMENT ON COLUMN Company.BillingPostalCode IS 'BillingPostalCode';
COMMENT ON COLUMN Company.BillingCountry IS 'BillingCountry';
COMMENT ON COLUMN Company.ShippAddress1 IS 'ShippAddress1';
COMMENT ON COLUMN Company.ShippAddress2 IS 'ShippAddress2';
COMMENT ON COLUMN Company.ShippAddress3 IS 'ShippAddress3';
COMMENT ON COLUMN Company.ShippAddress4 IS 'ShippAddress4';
COMMENT ON COLUMN Company.ShippCity IS 'ShippCity';
COMMENT ON COLUMN Company.ShippState IS 'ShippState';
COMMENT ON COLUMN Company.ShippPostalCode IS 'ShippPostalCode';
COMMENT ON COLUMN Company.ShippCountry IS 'ShippCountry';
COMMENT ON COLUMN Company.AccountNumber IS 'AccountNumber';
COMMENT ON COLUMN Company.Bank IS 'Bank';
COMMENT ON COLUMN Company.CreditLimit IS 'CreditLimit';
COMMENT ON COLUMN Company.PaymentTerm IS 'PaymentTerm';
COMMENT ON COLUMN Company.ResaleNumber IS 'ResaleNumber';
COMMENT ON COLUMN Company.InActive IS 'InActive';
COMMENT ON COLUMN Company.Comments IS 'Comments';
COMMENT ON COLUMN Company.Categories IS 'Categories';
COMMENT ON COLUMN Company.cType IS 'cType';
COMMENT ON COLUMN Company.UserRecord IS 'UserRecord';
COMMENT ON COLUMN Company.TimeRecord IS 'TimeRecord';
CREATE FUNCTION Company_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.ContactKey := coalesce(NEW.ContactKey, 0);
    NEW.AltContactKey := coalesce(NEW.AltContactKey, 0);
    NEW.CreditLimit := coalesce(NEW.CreditLimit, 0);
    NEW.InActive := coalesce(NEW.InActive, 0);
    NEW.Categories := coalesce(NEW.Categories, 0);
    NEW.cType := coalesce(NEW.cType, 0);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER Company_nulls BEFORE INSERT OR UPDATE ON Company FOR EACH ROW EXECUTE FUNCTION Company_nulls();

CREATE TABLE Material (
    -- OnHand is kept equal to the sum of the material's MaterialAction.Quantity by triggers.
    PKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    MaterialName citext,
    MaterialID citext,
    MaterialLabel citext,
    BarCode citext,
    MUnit citext,
    Cost double precision NOT NULL DEFAULT 0,
    SalesPrice double precision NOT NULL DEFAULT 0,
    Vendor INTEGER NOT NULL DEFAULT 0,
    OnHand double precision NOT NULL DEFAULT 0,
    Notes citext,
    Categories INTEGER NOT NULL DEFAULT 0,
    cType INTEGER NOT NULL DEFAULT 0,
    UserRecord INTEGER NOT NULL DEFAULT 0,
    TimeRecord jetdate
);
COMMENT ON TABLE Material IS 'Material';
COMMENT ON COLUMN Material.PKey IS 'PKey';
COMMENT ON COLUMN Material.MaterialName IS 'MaterialName';
COMMENT ON COLUMN Material.MaterialID IS 'MaterialID';
COMMENT ON COLUMN Material.MaterialLabel IS 'MaterialLabel';
COMMENT ON COLUMN Material.BarCode IS 'BarCode';
COMMENT ON COLUMN Material.MUnit IS 'MUnit';
COMMENT ON COLUMN Material.Cost IS 'Cost';
COMMENT ON COLUMN Material.SalesPrice IS 'SalesPrice';
COMMENT ON COLUMN Material.Vendor IS 'Vendor';
COMMENT ON COLUMN Material.OnHand IS 'OnHand';
COMMENT ON COLUMN Material.Notes IS 'Notes';
COMMENT ON COLUMN Material.Categories IS 'Categories';
COMMENT ON COLUMN Material.cType IS 'cType';
COMMENT ON COLUMN Material.UserRecord IS 'UserRecord';
COMMENT ON COLUMN Material.TimeRecord IS 'TimeRecord';
CREATE FUNCTION Material_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Cost := coalesce(NEW.Cost, 0);
    NEW.SalesPrice := coalesce(NEW.SalesPrice, 0);
    NEW.Vendor := coalesce(NEW.Vendor, 0);
    NEW.OnHand := coalesce(NEW.OnHand, 0);
    NEW.Categories := coalesce(NEW.Categories, 0);
    NEW.cType := coalesce(NEW.cType, 0);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER Material_nulls BEFORE INSERT OR UPDATE ON Material FOR EACH ROW EXECUTE FUNCTION Material_nulls();

CREATE TABLE MonAccount (
    -- Swift is text: a SWIFT/BIC code holds letters, which a number would lose.
    PKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    AccountName citext,
    CurrencyName citext,
    AccountNumber citext,
    Swift citext,
    BankName citext,
    BankAddress citext,
    BankAddress2 citext,
    BankAddress3 citext,
    BankAddress4 citext,
    BankCity citext,
    BankState citext,
    BankCountry citext,
    BankPostalCode citext,
    BankPhone citext,
    BankEmail citext,
    BankWeb citext,
    CompanyKey INTEGER NOT NULL DEFAULT 0,
    PersonKey INTEGER NOT NULL DEFAULT 0,
    Notes citext,
    Categories INTEGER NOT NULL DEFAULT 0,
    cType INTEGER NOT NULL DEFAULT 0,
    UserRecord INTEGER NOT NULL DEFAULT 0,
    TimeRecord jetdate
);
COMMENT ON TABLE MonAccount IS 'MonAccount';
COMMENT ON COLUMN MonAccount.PKey IS 'PKey';
COMMENT ON COLUMN MonAccount.AccountName IS 'AccountName';
COMMENT ON COLUMN MonAccount.CurrencyName IS 'CurrencyName';
COMMENT ON COLUMN MonAccount.AccountNumber IS 'AccountNumber';
COMMENT ON COLUMN MonAccount.Swift IS 'Swift';
COMMENT ON COLUMN MonAccount.BankName IS 'BankName';
COMMENT ON COLUMN MonAccount.BankAddress IS 'BankAddress';
COMMENT ON COLUMN MonAccount.BankAddress2 IS 'BankAddress2';
COMMENT ON COLUMN MonAccount.BankAddress3 IS 'BankAddress3';
COMMENT ON COLUMN MonAccount.BankAddress4 IS 'BankAddress4';
COMMENT ON COLUMN MonAccount.BankCity IS 'BankCity';
COMMENT ON COLUMN MonAccount.BankState IS 'BankState';
COMMENT ON COLUMN MonAccount.BankCountry IS 'BankCountry';
COMMENT ON COLUMN MonAccount.BankPostalCode IS 'BankPostalCode';
COMMENT ON COLUMN MonAccount.BankPhone IS 'BankPhone';
COMMENT ON COLUMN MonAccount.BankEmail IS 'BankEmail';
COMMENT ON COLUMN MonAccount.BankWeb IS 'BankWeb';
COMMENT ON COLUMN MonAccount.CompanyKey IS 'CompanyKey';
COMMENT ON COLUMN MonAccount.PersonKey IS 'PersonKey';
COMMENT ON COLUMN MonAccount.Notes IS 'Notes';
COMMENT ON COLUMN MonAccount.Categories IS 'Categories';
COMMENT ON COLUMN MonAccount.cType IS 'cType';
COMMENT ON COLUMN MonAccount.UserRecord IS 'UserRecord';
COMMENT ON COLUMN MonAccount.TimeRecord IS 'TimeRecord';
CREATE FUNCTION MonAccount_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.CompanyKey := coalesce(NEW.CompanyKey, 0);
    NEW.PersonKey := coalesce(NEW.PersonKey, 0);
    NEW.Categories := coalesce(NEW.Categories, 0);
    NEW.cType := coalesce(NEW.cType, 0);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER MonAccount_nulls BEFORE INSERT OR UPDATE ON MonAccount FOR EACH ROW EXECUTE FUNCTION MonAccount_nulls();

CREATE TABLE Document (
    -- DocumentName is not unique: the e-mail import names documents after their subjects.
    PKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    DocumentName citext,
    subject citext,
    DateCreate jetdate,
    DateRec jetdate,
    DateRepl jetdate,
    PersonFrom INTEGER NOT NULL DEFAULT 0,
    PersonTo INTEGER NOT NULL DEFAULT 0,
    CompanyFrom INTEGER NOT NULL DEFAULT 0,
    CompanyTo INTEGER NOT NULL DEFAULT 0,
    EmailFrom citext,
    EmailTo citext,
    EmailReplyTo citext,
    MessageID citext,
    Attachments citext,
    ParentD INTEGER NOT NULL DEFAULT 0,
    ProjectKey INTEGER NOT NULL DEFAULT 0,
    TaskKey INTEGER NOT NULL DEFAULT 0,
    Status INTEGER NOT NULL DEFAULT 1,
    Replied INTEGER NOT NULL DEFAULT 0,
    Priority INTEGER NOT NULL DEFAULT 0,
    TypeMatOp INTEGER NOT NULL DEFAULT 0,
    TypeMonOp INTEGER NOT NULL DEFAULT 0,
    Notes citext,
    Categories INTEGER NOT NULL DEFAULT 0,
    cType INTEGER NOT NULL DEFAULT 0,
    UserRecord INTEGER NOT NULL DEFAULT 0,
    TimeRecord jetdate
);
COMMENT ON TABLE Document IS 'Document';
COMMENT ON COLUMN Document.PKey IS 'PKey';
COMMENT ON COLUMN Document.DocumentName IS 'DocumentName';
COMMENT ON COLUMN Document.subject IS 'subject';
COMMENT ON COLUMN Document.DateCreate IS 'DateCreate';
COMMENT ON COLUMN Document.DateRec IS 'DateRec';
COMMENT ON COLUMN Document.DateRepl IS 'DateRepl';
COMMENT ON COLUMN Document.PersonFrom IS 'PersonFrom';
COMMENT ON COLUMN Document.PersonTo IS 'PersonTo';
COMMENT ON COLUMN Document.CompanyFrom IS 'CompanyFrom';
COMMENT ON COLUMN Document.CompanyTo IS 'CompanyTo';
COMMENT ON COLUMN Document.EmailFrom IS 'EmailFrom';
COMMENT ON COLUMN Document.EmailTo IS 'EmailTo';
COMMENT ON COLUMN Document.EmailReplyTo IS 'EmailReplyTo';
COMMENT ON COLUMN Document.MessageID IS 'MessageID';
COMMENT ON COLUMN Document.Attachments IS 'Attachments';
COMMENT ON COLUMN Document.ParentD IS 'ParentD';
COMMENT ON COLUMN Document.ProjectKey IS 'ProjectKey';
COMMENT ON COLUMN Document.TaskKey IS 'TaskKey';
COMMENT ON COLUMN Document.Status IS 'Status';
COMMENT ON COLUMN Document.Replied IS 'Replied';
COMMENT ON COLUMN Document.Priority IS 'Priority';
COMMENT ON COLUMN Document.TypeMatOp IS 'TypeMatOp';
COMMENT ON COLUMN Document.TypeMonOp IS 'TypeMonOp';
COMMENT ON COLUMN Document.Notes IS 'Notes';
COMMENT ON COLUMN Document.Categories IS 'Categories';
COMMENT ON COLUMN Document.cType IS 'cType';
COMMENT ON COLUMN Document.UserRecord IS 'UserRecord';
COMMENT ON COLUMN Document.TimeRecord IS 'TimeRecord';
CREATE FUNCTION Document_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.PersonFrom := coalesce(NEW.PersonFrom, 0);
    NEW.PersonTo := coalesce(NEW.PersonTo, 0);
    NEW.CompanyFrom := coalesce(NEW.CompanyFrom, 0);
    NEW.CompanyTo := coalesce(NEW.CompanyTo, 0);
    NEW.ParentD := coalesce(NEW.ParentD, 0);
    NEW.ProjectKey := coalesce(NEW.ProjectKey, 0);
    NEW.TaskKey := coalesce(NEW.TaskKey, 0);
    NEW.Status := coalesce(NEW.Status, 1);
    NEW.Replied := coalesce(NEW.Replied, 0);
    NEW.Priority := coalesce(NEW.Priority, 0);
    NEW.TypeMatOp := coalesce(NEW.TypeMatOp, 0);
    NEW.TypeMonOp := coalesce(NEW.TypeMonOp, 0);
    NEW.Categories := coalesce(NEW.Categories, 0);
    NEW.cType := coalesce(NEW.cType, 0);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER Document_nulls BEFORE INSERT OR UPDATE ON Document FOR EACH ROW EXECUTE FUNCTION Document_nulls();

CREATE TABLE DocumentFiles (
    PKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    DocumentKey INTEGER NOT NULL DEFAULT 0,
    FileLocation citext,
    Notes citext
);
COMMENT ON TABLE DocumentFiles IS 'DocumentFiles';
COMMENT ON COLUMN DocumentFiles.PKey IS 'PKey';
COMMENT ON COLUMN DocumentFiles.DocumentKey IS 'DocumentKey';
COMMENT ON COLUMN DocumentFiles.FileLocation IS 'FileLocation';
COMMENT ON COLUMN DocumentFiles.Notes IS 'Notes';
CREATE FUNCTION DocumentFiles_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.DocumentKey := coalesce(NEW.DocumentKey, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER DocumentFiles_nulls BEFORE INSERT OR UPDATE ON DocumentFiles FOR EACH ROW EXECUTE FUNCTION DocumentFiles_nulls();

CREATE TABLE DocumentAssign (
    PKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    DocumentKey INTEGER NOT NULL DEFAULT 0,
    PersonKey INTEGER NOT NULL DEFAULT 0,
    DateAssign jetdate,
    DateEnd jetdate,
    Resolution citext,
    Notes citext,
    Status INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE DocumentAssign IS 'DocumentAssign';
COMMENT ON COLUMN DocumentAssign.PKey IS 'PKey';
COMMENT ON COLUMN DocumentAssign.DocumentKey IS 'DocumentKey';
COMMENT ON COLUMN DocumentAssign.PersonKey IS 'PersonKey';
COMMENT ON COLUMN DocumentAssign.DateAssign IS 'DateAssign';
COMMENT ON COLUMN DocumentAssign.DateEnd IS 'DateEnd';
COMMENT ON COLUMN DocumentAssign.Resolution IS 'Resolution';
COMMENT ON COLUMN DocumentAssign.Notes IS 'Notes';
COMMENT ON COLUMN DocumentAssign.Status IS 'Status';
CREATE FUNCTION DocumentAssign_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.DocumentKey := coalesce(NEW.DocumentKey, 0);
    NEW.PersonKey := coalesce(NEW.PersonKey, 0);
    NEW.Status := coalesce(NEW.Status, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER DocumentAssign_nulls BEFORE INSERT OR UPDATE ON DocumentAssign FOR EACH ROW EXECUTE FUNCTION DocumentAssign_nulls();

CREATE TABLE Marketing (
    PKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    PersonKey INTEGER NOT NULL DEFAULT 0,
    DocumentKey INTEGER NOT NULL DEFAULT 0,
    DateSent jetdate,
    SendType citext,
    Notes citext,
    UserRecord INTEGER NOT NULL DEFAULT 0,
    TimeRecord jetdate
);
COMMENT ON TABLE Marketing IS 'Marketing';
COMMENT ON COLUMN Marketing.PKey IS 'PKey';
COMMENT ON COLUMN Marketing.PersonKey IS 'PersonKey';
COMMENT ON COLUMN Marketing.DocumentKey IS 'DocumentKey';
COMMENT ON COLUMN Marketing.DateSent IS 'DateSent';
COMMENT ON COLUMN Marketing.SendType IS 'SendType';
COMMENT ON COLUMN Marketing.Notes IS 'Notes';
COMMENT ON COLUMN Marketing.UserRecord IS 'UserRecord';
COMMENT ON COLUMN Marketing.TimeRecord IS 'TimeRecord';
CREATE FUNCTION Marketing_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.PersonKey := coalesce(NEW.PersonKey, 0);
    NEW.DocumentKey := coalesce(NEW.DocumentKey, 0);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER Marketing_nulls BEFORE INSERT OR UPDATE ON Marketing FOR EACH ROW EXECUTE FUNCTION Marketing_nulls();

CREATE TABLE Calendar (
    PKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    ESubject citext,
    ELocation citext,
    StartDate jetdate,
    FinishDate jetdate,
    Initiator INTEGER NOT NULL DEFAULT 0,
    Status INTEGER NOT NULL DEFAULT 0,
    Priority INTEGER NOT NULL DEFAULT 0,
    Remind INTEGER NOT NULL DEFAULT 0,
    RemPeriod double precision NOT NULL DEFAULT 0,
    RemUnit INTEGER NOT NULL DEFAULT 0,
    RemDate jetdate,
    Notes citext,
    UserRecord INTEGER NOT NULL DEFAULT 0,
    TimeRecord jetdate
);
COMMENT ON TABLE Calendar IS 'Calendar';
COMMENT ON COLUMN Calendar.PKey IS 'PKey';
COMMENT ON COLUMN Calendar.ESubject IS 'ESubject';
COMMENT ON COLUMN Calendar.ELocation IS 'ELocation';
COMMENT ON COLUMN Calendar.StartDate IS 'StartDate';
COMMENT ON COLUMN Calendar.FinishDate IS 'FinishDate';
COMMENT ON COLUMN Calendar.Initiator IS 'Initiator';
COMMENT ON COLUMN Calendar.Status IS 'Status';
COMMENT ON COLUMN Calendar.Priority IS 'Priority';
COMMENT ON COLUMN Calendar.Remind IS 'Remind';
COMMENT ON COLUMN Calendar.RemPeriod IS 'RemPeriod';
COMMENT ON COLUMN Calendar.RemUnit IS 'RemUnit';
COMMENT ON COLUMN Calendar.RemDate IS 'RemDate';
COMMENT ON COLUMN Calendar.Notes IS 'Notes';
COMMENT ON COLUMN Calendar.UserRecord IS 'UserRecord';
COMMENT ON COLUMN Calendar.TimeRecord IS 'TimeRecord';
CREATE FUNCTION Calendar_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Initiator := coalesce(NEW.Initiator, 0);
    NEW.Status := coalesce(NEW.Status, 0);
    NEW.Priority := coalesce(NEW.Priority, 0);
    NEW.Remind := coalesce(NEW.Remind, 0);
    NEW.RemPeriod := coalesce(NEW.RemPeriod, 0);
    NEW.RemUnit := coalesce(NEW.RemUnit, 0);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER Calendar_nulls BEFORE INSERT OR UPDATE ON Calendar FOR EACH ROW EXECUTE FUNCTION Calendar_nulls();

CREATE TABLE CalParticipant (
    PKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    CalendarKey INTEGER NOT NULL DEFAULT 0,
    PersonKey INTEGER NOT NULL DEFAULT 0,
    Notes citext,
    Remind INTEGER NOT NULL DEFAULT 0,
    RemDate jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0,
    TimeRecord jetdate
);
COMMENT ON TABLE CalParticipant IS 'CalParticipant';
COMMENT ON COLUMN CalParticipant.PKey IS 'PKey';
COMMENT ON COLUMN CalParticipant.CalendarKey IS 'CalendarKey';
COMMENT ON COLUMN CalParticipant.PersonKey IS 'PersonKey';
COMMENT ON COLUMN CalParticipant.Notes IS 'Notes';
COMMENT ON COLUMN CalParticipant.Remind IS 'Remind';
COMMENT ON COLUMN CalParticipant.RemDate IS 'RemDate';
COMMENT ON COLUMN CalParticipant.UserRecord IS 'UserRecord';
COMMENT ON COLUMN CalParticipant.TimeRecord IS 'TimeRecord';
CREATE FUNCTION CalParticipant_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.CalendarKey := coalesce(NEW.CalendarKey, 0);
    NEW.PersonKey := coalesce(NEW.PersonKey, 0);
    NEW.Remind := coalesce(NEW.Remind, 0);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER CalParticipant_nulls BEFORE INSERT OR UPDATE ON CalParticipant FOR EACH ROW EXECUTE FUNCTION CalParticipant_nulls();

CREATE TABLE users (
    -- Status 0 is an administrator; a row written without a status is an ordinary user.
    -- UPassword holds a salted hash once the user has logged in.
    PKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    UserName citext,
    UPassword TEXT,
    PersonKey INTEGER NOT NULL DEFAULT 0,
    Status INTEGER NOT NULL DEFAULT 1,
    ProjectShow INTEGER NOT NULL DEFAULT 0,
    ProjectEdit INTEGER NOT NULL DEFAULT 0,
    ProjectNew INTEGER NOT NULL DEFAULT 0,
    TaskShow INTEGER NOT NULL DEFAULT 0,
    TaskShowOnly INTEGER NOT NULL DEFAULT 0,
    TaskEdit INTEGER NOT NULL DEFAULT 0,
    TaskNew INTEGER NOT NULL DEFAULT 0,
    CompanyShow INTEGER NOT NULL DEFAULT 0,
    CompanyEdit INTEGER NOT NULL DEFAULT 0,
    CompanyNew INTEGER NOT NULL DEFAULT 0,
    PersonShow INTEGER NOT NULL DEFAULT 0,
    PersonEdit INTEGER NOT NULL DEFAULT 0,
    PersonNew INTEGER NOT NULL DEFAULT 0,
    MaterialShow INTEGER NOT NULL DEFAULT 0,
    MaterialEdit INTEGER NOT NULL DEFAULT 0,
    MaterialNew INTEGER NOT NULL DEFAULT 0,
    AccountShow INTEGER NOT NULL DEFAULT 0,
    AccountEdit INTEGER NOT NULL DEFAULT 0,
    AccountNew INTEGER NOT NULL DEFAULT 0,
    DocumentShow INTEGER NOT NULL DEFAULT 0,
    DocumentShowOnly INTEGER NOT NULL DEFAULT 0,
    DocumentEdit INTEGER NOT NULL DEFAULT 0,
    DocumentNew INTEGER NOT NULL DEFAULT 0,
    Categories INTEGER NOT NULL DEFAULT 0,
    cType INTEGER NOT NULL DEFAULT 0,
    UserRecord INTEGER NOT NULL DEFAULT 0,
    TimeRecord jetdate
);
COMMENT ON TABLE users IS 'users';
COMMENT ON COLUMN users.PKey IS 'PKey';
COMMENT ON COLUMN users.UserName IS 'UserName';
COMMENT ON COLUMN users.UPassword IS 'UPassword';
COMMENT ON COLUMN users.PersonKey IS 'PersonKey';
COMMENT ON COLUMN users.Status IS 'Status';
COMMENT ON COLUMN users.ProjectShow IS 'ProjectShow';
COMMENT ON COLUMN users.ProjectEdit IS 'ProjectEdit';
COMMENT ON COLUMN users.ProjectNew IS 'ProjectNew';
COMMENT ON COLUMN users.TaskShow IS 'TaskShow';
COMMENT ON COLUMN users.TaskShowOnly IS 'TaskShowOnly';
COMMENT ON COLUMN users.TaskEdit IS 'TaskEdit';
COMMENT ON COLUMN users.TaskNew IS 'TaskNew';
COMMENT ON COLUMN users.CompanyShow IS 'CompanyShow';
COMMENT ON COLUMN users.CompanyEdit IS 'CompanyEdit';
COMMENT ON COLUMN users.CompanyNew IS 'CompanyNew';
COMMENT ON COLUMN users.PersonShow IS 'PersonShow';
COMMENT ON COLUMN users.PersonEdit IS 'PersonEdit';
COMMENT ON COLUMN users.PersonNew IS 'PersonNew';
COMMENT ON COLUMN users.MaterialShow IS 'MaterialShow';
COMMENT ON COLUMN users.MaterialEdit IS 'MaterialEdit';
COMMENT ON COLUMN users.MaterialNew IS 'MaterialNew';
COMMENT ON COLUMN users.AccountShow IS 'AccountShow';
COMMENT ON COLUMN users.AccountEdit IS 'AccountEdit';
COMMENT ON COLUMN users.AccountNew IS 'AccountNew';
COMMENT ON COLUMN users.DocumentShow IS 'DocumentShow';
COMMENT ON COLUMN users.DocumentShowOnly IS 'DocumentShowOnly';
COMMENT ON COLUMN users.DocumentEdit IS 'DocumentEdit';
COMMENT ON COLUMN users.DocumentNew IS 'DocumentNew';
COMMENT ON COLUMN users.Categories IS 'Categories';
COMMENT ON COLUMN users.cType IS 'cType';
COMMENT ON COLUMN users.UserRecord IS 'UserRecord';
COMMENT ON COLUMN users.TimeRecord IS 'TimeRecord';
CREATE FUNCTION users_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.PersonKey := coalesce(NEW.PersonKey, 0);
    NEW.Status := coalesce(NEW.Status, 1);
    NEW.ProjectShow := coalesce(NEW.ProjectShow, 0);
    NEW.ProjectEdit := coalesce(NEW.ProjectEdit, 0);
    NEW.ProjectNew := coalesce(NEW.ProjectNew, 0);
    NEW.TaskShow := coalesce(NEW.TaskShow, 0);
    NEW.TaskShowOnly := coalesce(NEW.TaskShowOnly, 0);
    NEW.TaskEdit := coalesce(NEW.TaskEdit, 0);
    NEW.TaskNew := coalesce(NEW.TaskNew, 0);
    NEW.CompanyShow := coalesce(NEW.CompanyShow, 0);
    NEW.CompanyEdit := coalesce(NEW.CompanyEdit, 0);
    NEW.CompanyNew := coalesce(NEW.CompanyNew, 0);
    NEW.PersonShow := coalesce(NEW.PersonShow, 0);
    NEW.PersonEdit := coalesce(NEW.PersonEdit, 0);
    NEW.PersonNew := coalesce(NEW.PersonNew, 0);
    NEW.MaterialShow := coalesce(NEW.MaterialShow, 0);
    NEW.MaterialEdit := coalesce(NEW.MaterialEdit, 0);
    NEW.MaterialNew := coalesce(NEW.MaterialNew, 0);
    NEW.AccountShow := coalesce(NEW.AccountShow, 0);
    NEW.AccountEdit := coalesce(NEW.AccountEdit, 0);
    NEW.AccountNew := coalesce(NEW.AccountNew, 0);
    NEW.DocumentShow := coalesce(NEW.DocumentShow, 0);
    NEW.DocumentShowOnly := coalesce(NEW.DocumentShowOnly, 0);
    NEW.DocumentEdit := coalesce(NEW.DocumentEdit, 0);
    NEW.DocumentNew := coalesce(NEW.DocumentNew, 0);
    NEW.Categories := coalesce(NEW.Categories, 0);
    NEW.cType := coalesce(NEW.cType, 0);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER users_nulls BEFORE INSERT OR UPDATE ON users FOR EACH ROW EXECUTE FUNCTION users_nulls();

-- Indexes: every key that a join, a tree node, a filter or a sum selects by, the dates that
-- lists and sheets range over, the names that letter nodes match with Like (NOCASE indexes serve
-- Like 'M%'), and UserRecord, by which a writer finds the row it has just inserted.
CREATE INDEX ix_Project_Parent ON Project (Parent);
CREATE INDEX ix_Project_Client ON Project (Client);
CREATE INDEX ix_Project_Manager ON Project (Manager);
CREATE INDEX ix_Project_Categories ON Project (Categories);
CREATE INDEX ix_Project_cType ON Project (cType);
CREATE INDEX ix_Project_ProjectName ON Project (ProjectName);
CREATE INDEX ix_Project_StartDate ON Project (StartDate);
CREATE INDEX ix_Project_DeliveryDate ON Project (DeliveryDate);
CREATE INDEX ix_Project_UserRecord ON Project (UserRecord);

CREATE INDEX ix_Task_Project ON Task (Project);
CREATE INDEX ix_Task_Manager ON Task (Manager);
CREATE INDEX ix_Task_Categories ON Task (Categories);
CREATE INDEX ix_Task_cType ON Task (cType);
CREATE INDEX ix_Task_TskName ON Task (TskName);
CREATE INDEX ix_Task_StartDate ON Task (StartDate);
CREATE INDEX ix_Task_DeliveryDate ON Task (DeliveryDate);
CREATE INDEX ix_Task_UserRecord ON Task (UserRecord);

CREATE INDEX ix_Predecessor_TaskKey ON Predecessor (TaskKey);
CREATE INDEX ix_Predecessor_PredTask ON Predecessor (PredTask);
CREATE INDEX ix_Predecessor_UserRecord ON Predecessor (UserRecord);

CREATE INDEX ix_PersonJob_TaskKey ON PersonJob (TaskKey, PersonKey);
CREATE INDEX ix_PersonJob_PersonKey ON PersonJob (PersonKey, DateFrom);
CREATE INDEX ix_PersonJob_DateFrom ON PersonJob (DateFrom);
CREATE INDEX ix_PersonJob_UserRecord ON PersonJob (UserRecord);

CREATE INDEX ix_MaterialAction_MaterialKey ON MaterialAction (MaterialKey, TaskKey);
CREATE INDEX ix_MaterialAction_TaskKey ON MaterialAction (TaskKey, MaterialKey);
CREATE INDEX ix_MaterialAction_Company ON MaterialAction (Company);
CREATE INDEX ix_MaterialAction_DocumentKey ON MaterialAction (DocumentKey);
CREATE INDEX ix_MaterialAction_DateAct ON MaterialAction (DateAct);
CREATE INDEX ix_MaterialAction_UserRecord ON MaterialAction (UserRecord);

CREATE INDEX ix_MonAccountAction_AccountKey ON MonAccountAction (AccountKey, DateAct);
CREATE INDEX ix_MonAccountAction_TaskKey ON MonAccountAction (TaskKey);
CREATE INDEX ix_MonAccountAction_Person ON MonAccountAction (Person);
CREATE INDEX ix_MonAccountAction_Company ON MonAccountAction (Company);
CREATE INDEX ix_MonAccountAction_DocumentKey ON MonAccountAction (DocumentKey);
CREATE INDEX ix_MonAccountAction_DateAct ON MonAccountAction (DateAct);
CREATE INDEX ix_MonAccountAction_UserRecord ON MonAccountAction (UserRecord);

CREATE INDEX ix_Person_CompanyKey ON Person (CompanyKey);
CREATE INDEX ix_Person_Parent ON Person (Parent);
CREATE INDEX ix_Person_Categories ON Person (Categories);
CREATE INDEX ix_Person_cType ON Person (cType);
CREATE INDEX ix_Person_LastName ON Person (LastName);
-- The e-mail import finds senders by their address, whatever its case and outer blanks.
CREATE INDEX ix_Person_EmailAddress ON Person (lower(trim(EmailAddress)));
CREATE INDEX ix_Person_UserRecord ON Person (UserRecord);
-- The calendar asks for the birthdays of one day and month in any year; it asks with exactly this
-- expression, so the answer comes from the index.
CREATE INDEX ix_Person_BirthMonthDay ON Person (strftime('%m-%d', Birthday + 2415018.5));

CREATE INDEX ix_Company_Parent ON Company (Parent);
CREATE INDEX ix_Company_Categories ON Company (Categories);
CREATE INDEX ix_Company_cType ON Company (cType);
CREATE INDEX ix_Company_CompanyName ON Company (CompanyName);
CREATE INDEX ix_Company_Fullname ON Company (Fullname);
CREATE INDEX ix_Company_Email ON Company (lower(trim(Email)));
CREATE INDEX ix_Company_UserRecord ON Company (UserRecord);

CREATE INDEX ix_Material_Vendor ON Material (Vendor);
CREATE INDEX ix_Material_Categories ON Material (Categories);
CREATE INDEX ix_Material_cType ON Material (cType);
CREATE INDEX ix_Material_MaterialName ON Material (MaterialName);
CREATE INDEX ix_Material_MaterialID ON Material (MaterialID);
CREATE INDEX ix_Material_UserRecord ON Material (UserRecord);

CREATE INDEX ix_MonAccount_CompanyKey ON MonAccount (CompanyKey);
CREATE INDEX ix_MonAccount_PersonKey ON MonAccount (PersonKey);
CREATE INDEX ix_MonAccount_Categories ON MonAccount (Categories);
CREATE INDEX ix_MonAccount_cType ON MonAccount (cType);
CREATE INDEX ix_MonAccount_AccountName ON MonAccount (AccountName);
CREATE INDEX ix_MonAccount_UserRecord ON MonAccount (UserRecord);

CREATE INDEX ix_Document_ParentD ON Document (ParentD);
CREATE INDEX ix_Document_ProjectKey ON Document (ProjectKey);
CREATE INDEX ix_Document_TaskKey ON Document (TaskKey);
CREATE INDEX ix_Document_PersonFrom ON Document (PersonFrom);
CREATE INDEX ix_Document_PersonTo ON Document (PersonTo);
CREATE INDEX ix_Document_CompanyFrom ON Document (CompanyFrom);
CREATE INDEX ix_Document_CompanyTo ON Document (CompanyTo);
CREATE INDEX ix_Document_Categories ON Document (Categories);
CREATE INDEX ix_Document_cType ON Document (cType);
CREATE INDEX ix_Document_DocumentName ON Document (DocumentName);
CREATE INDEX ix_Document_MessageID ON Document (MessageID);
CREATE INDEX ix_Document_DateCreate ON Document (DateCreate);
CREATE INDEX ix_Document_DateRepl ON Document (Replied, DateRepl);
CREATE INDEX ix_Document_UserRecord ON Document (UserRecord);

CREATE INDEX ix_DocumentFiles_DocumentKey ON DocumentFiles (DocumentKey);
CREATE INDEX ix_DocumentAssign_DocumentKey ON DocumentAssign (DocumentKey);
CREATE INDEX ix_DocumentAssign_PersonKey ON DocumentAssign (PersonKey);
CREATE INDEX ix_Marketing_PersonKey ON Marketing (PersonKey);
CREATE INDEX ix_Marketing_DocumentKey ON Marketing (DocumentKey);
CREATE INDEX ix_Marketing_UserRecord ON Marketing (UserRecord);

CREATE INDEX ix_Calendar_StartDate ON Calendar (StartDate);
CREATE INDEX ix_Calendar_Initiator ON Calendar (Initiator);
CREATE INDEX ix_Calendar_UserRecord ON Calendar (UserRecord);
CREATE INDEX ix_CalParticipant_CalendarKey ON CalParticipant (CalendarKey);
CREATE INDEX ix_CalParticipant_PersonKey ON CalParticipant (PersonKey);
CREATE INDEX ix_CalParticipant_UserRecord ON CalParticipant (UserRecord);

CREATE UNIQUE INDEX ix_users_UserName ON users (UserName);
CREATE INDEX ix_users_PersonKey ON users (PersonKey);
CREATE INDEX ix_users_Categories ON users (Categories);
CREATE INDEX ix_users_cType ON users (cType);
CREATE INDEX ix_users_UserRecord ON users (UserRecord);

-- Classification tables: per kind of record, categories (stem & "Group", a tree), letters
-- (stem & "ABC", filled with A to Z on first use) and types (stem & "Type", a tree). Records refer
-- to them by Categories and cType. "code" is 1 at rest and a temporary mark while an entry is
-- inserted (in the letter tables the letter's character code); Ierarch is a working column.

CREATE TABLE ProjectGroup (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE ProjectGroup IS 'ProjectGroup';
COMMENT ON COLUMN ProjectGroup.GroupID IS 'GroupID';
COMMENT ON COLUMN ProjectGroup.GroupName IS 'GroupName';
COMMENT ON COLUMN ProjectGroup.Parent IS 'Parent';
COMMENT ON COLUMN ProjectGroup.code IS 'code';
COMMENT ON COLUMN ProjectGroup.Ierarch IS 'Ierarch';
COMMENT ON COLUMN ProjectGroup.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN ProjectGroup.UserRecord IS 'UserRecord';
CREATE FUNCTION ProjectGroup_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER ProjectGroup_nulls BEFORE INSERT OR UPDATE ON ProjectGroup FOR EACH ROW EXECUTE FUNCTION ProjectGroup_nulls();
CREATE INDEX ix_ProjectGroup_Parent ON ProjectGroup (Parent, GroupName);
CREATE INDEX ix_ProjectGroup_code ON ProjectGroup (code);
CREATE INDEX ix_ProjectGroup_UserRecord ON ProjectGroup (UserRecord);

CREATE TABLE ProjectABC (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE ProjectABC IS 'ProjectABC';
COMMENT ON COLUMN ProjectABC.GroupID IS 'GroupID';
COMMENT ON COLUMN ProjectABC.GroupName IS 'GroupName';
COMMENT ON COLUMN ProjectABC.Parent IS 'Parent';
COMMENT ON COLUMN ProjectABC.code IS 'code';
COMMENT ON COLUMN ProjectABC.Ierarch IS 'Ierarch';
COMMENT ON COLUMN ProjectABC.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN ProjectABC.UserRecord IS 'UserRecord';
CREATE FUNCTION ProjectABC_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER ProjectABC_nulls BEFORE INSERT OR UPDATE ON ProjectABC FOR EACH ROW EXECUTE FUNCTION ProjectABC_nulls();
CREATE INDEX ix_ProjectABC_Parent ON ProjectABC (Parent, GroupName);
CREATE INDEX ix_ProjectABC_code ON ProjectABC (code);
CREATE INDEX ix_ProjectABC_UserRecord ON ProjectABC (UserRecord);

CREATE TABLE ProjectType (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE ProjectType IS 'ProjectType';
COMMENT ON COLUMN ProjectType.GroupID IS 'GroupID';
COMMENT ON COLUMN ProjectType.GroupName IS 'GroupName';
COMMENT ON COLUMN ProjectType.Parent IS 'Parent';
COMMENT ON COLUMN ProjectType.code IS 'code';
COMMENT ON COLUMN ProjectType.Ierarch IS 'Ierarch';
COMMENT ON COLUMN ProjectType.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN ProjectType.UserRecord IS 'UserRecord';
CREATE FUNCTION ProjectType_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER ProjectType_nulls BEFORE INSERT OR UPDATE ON ProjectType FOR EACH ROW EXECUTE FUNCTION ProjectType_nulls();
CREATE INDEX ix_ProjectType_Parent ON ProjectType (Parent, GroupName);
CREATE INDEX ix_ProjectType_code ON ProjectType (code);
CREATE INDEX ix_ProjectType_UserRecord ON ProjectType (UserRecord);

CREATE TABLE TaskGroup (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE TaskGroup IS 'TaskGroup';
COMMENT ON COLUMN TaskGroup.GroupID IS 'GroupID';
COMMENT ON COLUMN TaskGroup.GroupName IS 'GroupName';
COMMENT ON COLUMN TaskGroup.Parent IS 'Parent';
COMMENT ON COLUMN TaskGroup.code IS 'code';
COMMENT ON COLUMN TaskGroup.Ierarch IS 'Ierarch';
COMMENT ON COLUMN TaskGroup.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN TaskGroup.UserRecord IS 'UserRecord';
CREATE FUNCTION TaskGroup_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER TaskGroup_nulls BEFORE INSERT OR UPDATE ON TaskGroup FOR EACH ROW EXECUTE FUNCTION TaskGroup_nulls();
CREATE INDEX ix_TaskGroup_Parent ON TaskGroup (Parent, GroupName);
CREATE INDEX ix_TaskGroup_code ON TaskGroup (code);
CREATE INDEX ix_TaskGroup_UserRecord ON TaskGroup (UserRecord);

CREATE TABLE TaskABC (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE TaskABC IS 'TaskABC';
COMMENT ON COLUMN TaskABC.GroupID IS 'GroupID';
COMMENT ON COLUMN TaskABC.GroupName IS 'GroupName';
COMMENT ON COLUMN TaskABC.Parent IS 'Parent';
COMMENT ON COLUMN TaskABC.code IS 'code';
COMMENT ON COLUMN TaskABC.Ierarch IS 'Ierarch';
COMMENT ON COLUMN TaskABC.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN TaskABC.UserRecord IS 'UserRecord';
CREATE FUNCTION TaskABC_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER TaskABC_nulls BEFORE INSERT OR UPDATE ON TaskABC FOR EACH ROW EXECUTE FUNCTION TaskABC_nulls();
CREATE INDEX ix_TaskABC_Parent ON TaskABC (Parent, GroupName);
CREATE INDEX ix_TaskABC_code ON TaskABC (code);
CREATE INDEX ix_TaskABC_UserRecord ON TaskABC (UserRecord);

CREATE TABLE TaskType (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE TaskType IS 'TaskType';
COMMENT ON COLUMN TaskType.GroupID IS 'GroupID';
COMMENT ON COLUMN TaskType.GroupName IS 'GroupName';
COMMENT ON COLUMN TaskType.Parent IS 'Parent';
COMMENT ON COLUMN TaskType.code IS 'code';
COMMENT ON COLUMN TaskType.Ierarch IS 'Ierarch';
COMMENT ON COLUMN TaskType.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN TaskType.UserRecord IS 'UserRecord';
CREATE FUNCTION TaskType_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER TaskType_nulls BEFORE INSERT OR UPDATE ON TaskType FOR EACH ROW EXECUTE FUNCTION TaskType_nulls();
CREATE INDEX ix_TaskType_Parent ON TaskType (Parent, GroupName);
CREATE INDEX ix_TaskType_code ON TaskType (code);
CREATE INDEX ix_TaskType_UserRecord ON TaskType (UserRecord);

CREATE TABLE PersonGroup (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE PersonGroup IS 'PersonGroup';
COMMENT ON COLUMN PersonGroup.GroupID IS 'GroupID';
COMMENT ON COLUMN PersonGroup.GroupName IS 'GroupName';
COMMENT ON COLUMN PersonGroup.Parent IS 'Parent';
COMMENT ON COLUMN PersonGroup.code IS 'code';
COMMENT ON COLUMN PersonGroup.Ierarch IS 'Ierarch';
COMMENT ON COLUMN PersonGroup.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN PersonGroup.UserRecord IS 'UserRecord';
CREATE FUNCTION PersonGroup_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER PersonGroup_nulls BEFORE INSERT OR UPDATE ON PersonGroup FOR EACH ROW EXECUTE FUNCTION PersonGroup_nulls();
CREATE INDEX ix_PersonGroup_Parent ON PersonGroup (Parent, GroupName);
CREATE INDEX ix_PersonGroup_code ON PersonGroup (code);
CREATE INDEX ix_PersonGroup_UserRecord ON PersonGroup (UserRecord);

CREATE TABLE PersonABC (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE PersonABC IS 'PersonABC';
COMMENT ON COLUMN PersonABC.GroupID IS 'GroupID';
COMMENT ON COLUMN PersonABC.GroupName IS 'GroupName';
COMMENT ON COLUMN PersonABC.Parent IS 'Parent';
COMMENT ON COLUMN PersonABC.code IS 'code';
COMMENT ON COLUMN PersonABC.Ierarch IS 'Ierarch';
COMMENT ON COLUMN PersonABC.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN PersonABC.UserRecord IS 'UserRecord';
CREATE FUNCTION PersonABC_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER PersonABC_nulls BEFORE INSERT OR UPDATE ON PersonABC FOR EACH ROW EXECUTE FUNCTION PersonABC_nulls();
CREATE INDEX ix_PersonABC_Parent ON PersonABC (Parent, GroupName);
CREATE INDEX ix_PersonABC_code ON PersonABC (code);
CREATE INDEX ix_PersonABC_UserRecord ON PersonABC (UserRecord);

CREATE TABLE PersonType (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE PersonType IS 'PersonType';
COMMENT ON COLUMN PersonType.GroupID IS 'GroupID';
COMMENT ON COLUMN PersonType.GroupName IS 'GroupName';
COMMENT ON COLUMN PersonType.Parent IS 'Parent';
COMMENT ON COLUMN PersonType.code IS 'code';
COMMENT ON COLUMN PersonType.Ierarch IS 'Ierarch';
COMMENT ON COLUMN PersonType.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN PersonType.UserRecord IS 'UserRecord';
CREATE FUNCTION PersonType_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER PersonType_nulls BEFORE INSERT OR UPDATE ON PersonType FOR EACH ROW EXECUTE FUNCTION PersonType_nulls();
CREATE INDEX ix_PersonType_Parent ON PersonType (Parent, GroupName);
CREATE INDEX ix_PersonType_code ON PersonType (code);
CREATE INDEX ix_PersonType_UserRecord ON PersonType (UserRecord);

CREATE TABLE CompanyGroup (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE CompanyGroup IS 'CompanyGroup';
COMMENT ON COLUMN CompanyGroup.GroupID IS 'GroupID';
COMMENT ON COLUMN CompanyGroup.GroupName IS 'GroupName';
COMMENT ON COLUMN CompanyGroup.Parent IS 'Parent';
COMMENT ON COLUMN CompanyGroup.code IS 'code';
COMMENT ON COLUMN CompanyGroup.Ierarch IS 'Ierarch';
COMMENT ON COLUMN CompanyGroup.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN CompanyGroup.UserRecord IS 'UserRecord';
CREATE FUNCTION CompanyGroup_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER CompanyGroup_nulls BEFORE INSERT OR UPDATE ON CompanyGroup FOR EACH ROW EXECUTE FUNCTION CompanyGroup_nulls();
CREATE INDEX ix_CompanyGroup_Parent ON CompanyGroup (Parent, GroupName);
CREATE INDEX ix_CompanyGroup_code ON CompanyGroup (code);
CREATE INDEX ix_CompanyGroup_UserRecord ON CompanyGroup (UserRecord);

CREATE TABLE CompanyABC (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE CompanyABC IS 'CompanyABC';
COMMENT ON COLUMN CompanyABC.GroupID IS 'GroupID';
COMMENT ON COLUMN CompanyABC.GroupName IS 'GroupName';
COMMENT ON COLUMN CompanyABC.Parent IS 'Parent';
COMMENT ON COLUMN CompanyABC.code IS 'code';
COMMENT ON COLUMN CompanyABC.Ierarch IS 'Ierarch';
COMMENT ON COLUMN CompanyABC.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN CompanyABC.UserRecord IS 'UserRecord';
CREATE FUNCTION CompanyABC_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER CompanyABC_nulls BEFORE INSERT OR UPDATE ON CompanyABC FOR EACH ROW EXECUTE FUNCTION CompanyABC_nulls();
CREATE INDEX ix_CompanyABC_Parent ON CompanyABC (Parent, GroupName);
CREATE INDEX ix_CompanyABC_code ON CompanyABC (code);
CREATE INDEX ix_CompanyABC_UserRecord ON CompanyABC (UserRecord);

CREATE TABLE CompanyType (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE CompanyType IS 'CompanyType';
COMMENT ON COLUMN CompanyType.GroupID IS 'GroupID';
COMMENT ON COLUMN CompanyType.GroupName IS 'GroupName';
COMMENT ON COLUMN CompanyType.Parent IS 'Parent';
COMMENT ON COLUMN CompanyType.code IS 'code';
COMMENT ON COLUMN CompanyType.Ierarch IS 'Ierarch';
COMMENT ON COLUMN CompanyType.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN CompanyType.UserRecord IS 'UserRecord';
CREATE FUNCTION CompanyType_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER CompanyType_nulls BEFORE INSERT OR UPDATE ON CompanyType FOR EACH ROW EXECUTE FUNCTION CompanyType_nulls();
CREATE INDEX ix_CompanyType_Parent ON CompanyType (Parent, GroupName);
CREATE INDEX ix_CompanyType_code ON CompanyType (code);
CREATE INDEX ix_CompanyType_UserRecord ON CompanyType (UserRecord);

CREATE TABLE MaterialGroup (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE MaterialGroup IS 'MaterialGroup';
COMMENT ON COLUMN MaterialGroup.GroupID IS 'GroupID';
COMMENT ON COLUMN MaterialGroup.GroupName IS 'GroupName';
COMMENT ON COLUMN MaterialGroup.Parent IS 'Parent';
COMMENT ON COLUMN MaterialGroup.code IS 'code';
COMMENT ON COLUMN MaterialGroup.Ierarch IS 'Ierarch';
COMMENT ON COLUMN MaterialGroup.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN MaterialGroup.UserRecord IS 'UserRecord';
CREATE FUNCTION MaterialGroup_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER MaterialGroup_nulls BEFORE INSERT OR UPDATE ON MaterialGroup FOR EACH ROW EXECUTE FUNCTION MaterialGroup_nulls();
CREATE INDEX ix_MaterialGroup_Parent ON MaterialGroup (Parent, GroupName);
CREATE INDEX ix_MaterialGroup_code ON MaterialGroup (code);
CREATE INDEX ix_MaterialGroup_UserRecord ON MaterialGroup (UserRecord);

CREATE TABLE MaterialABC (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE MaterialABC IS 'MaterialABC';
COMMENT ON COLUMN MaterialABC.GroupID IS 'GroupID';
COMMENT ON COLUMN MaterialABC.GroupName IS 'GroupName';
COMMENT ON COLUMN MaterialABC.Parent IS 'Parent';
COMMENT ON COLUMN MaterialABC.code IS 'code';
COMMENT ON COLUMN MaterialABC.Ierarch IS 'Ierarch';
COMMENT ON COLUMN MaterialABC.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN MaterialABC.UserRecord IS 'UserRecord';
CREATE FUNCTION MaterialABC_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER MaterialABC_nulls BEFORE INSERT OR UPDATE ON MaterialABC FOR EACH ROW EXECUTE FUNCTION MaterialABC_nulls();
CREATE INDEX ix_MaterialABC_Parent ON MaterialABC (Parent, GroupName);
CREATE INDEX ix_MaterialABC_code ON MaterialABC (code);
CREATE INDEX ix_MaterialABC_UserRecord ON MaterialABC (UserRecord);

CREATE TABLE MaterialType (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE MaterialType IS 'MaterialType';
COMMENT ON COLUMN MaterialType.GroupID IS 'GroupID';
COMMENT ON COLUMN MaterialType.GroupName IS 'GroupName';
COMMENT ON COLUMN MaterialType.Parent IS 'Parent';
COMMENT ON COLUMN MaterialType.code IS 'code';
COMMENT ON COLUMN MaterialType.Ierarch IS 'Ierarch';
COMMENT ON COLUMN MaterialType.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN MaterialType.UserRecord IS 'UserRecord';
CREATE FUNCTION MaterialType_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER MaterialType_nulls BEFORE INSERT OR UPDATE ON MaterialType FOR EACH ROW EXECUTE FUNCTION MaterialType_nulls();
CREATE INDEX ix_MaterialType_Parent ON MaterialType (Parent, GroupName);
CREATE INDEX ix_MaterialType_code ON MaterialType (code);
CREATE INDEX ix_MaterialType_UserRecord ON MaterialType (UserRecord);

CREATE TABLE MonAccountGroup (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE MonAccountGroup IS 'MonAccountGroup';
COMMENT ON COLUMN MonAccountGroup.GroupID IS 'GroupID';
COMMENT ON COLUMN MonAccountGroup.GroupName IS 'GroupName';
COMMENT ON COLUMN MonAccountGroup.Parent IS 'Parent';
COMMENT ON COLUMN MonAccountGroup.code IS 'code';
COMMENT ON COLUMN MonAccountGroup.Ierarch IS 'Ierarch';
COMMENT ON COLUMN MonAccountGroup.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN MonAccountGroup.UserRecord IS 'UserRecord';
CREATE FUNCTION MonAccountGroup_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER MonAccountGroup_nulls BEFORE INSERT OR UPDATE ON MonAccountGroup FOR EACH ROW EXECUTE FUNCTION MonAccountGroup_nulls();
CREATE INDEX ix_MonAccountGroup_Parent ON MonAccountGroup (Parent, GroupName);
CREATE INDEX ix_MonAccountGroup_code ON MonAccountGroup (code);
CREATE INDEX ix_MonAccountGroup_UserRecord ON MonAccountGroup (UserRecord);

CREATE TABLE MonAccountABC (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE MonAccountABC IS 'MonAccountABC';
COMMENT ON COLUMN MonAccountABC.GroupID IS 'GroupID';
COMMENT ON COLUMN MonAccountABC.GroupName IS 'GroupName';
COMMENT ON COLUMN MonAccountABC.Parent IS 'Parent';
COMMENT ON COLUMN MonAccountABC.code IS 'code';
COMMENT ON COLUMN MonAccountABC.Ierarch IS 'Ierarch';
COMMENT ON COLUMN MonAccountABC.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN MonAccountABC.UserRecord IS 'UserRecord';
CREATE FUNCTION MonAccountABC_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER MonAccountABC_nulls BEFORE INSERT OR UPDATE ON MonAccountABC FOR EACH ROW EXECUTE FUNCTION MonAccountABC_nulls();
CREATE INDEX ix_MonAccountABC_Parent ON MonAccountABC (Parent, GroupName);
CREATE INDEX ix_MonAccountABC_code ON MonAccountABC (code);
CREATE INDEX ix_MonAccountABC_UserRecord ON MonAccountABC (UserRecord);

CREATE TABLE MonAccountType (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE MonAccountType IS 'MonAccountType';
COMMENT ON COLUMN MonAccountType.GroupID IS 'GroupID';
COMMENT ON COLUMN MonAccountType.GroupName IS 'GroupName';
COMMENT ON COLUMN MonAccountType.Parent IS 'Parent';
COMMENT ON COLUMN MonAccountType.code IS 'code';
COMMENT ON COLUMN MonAccountType.Ierarch IS 'Ierarch';
COMMENT ON COLUMN MonAccountType.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN MonAccountType.UserRecord IS 'UserRecord';
CREATE FUNCTION MonAccountType_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER MonAccountType_nulls BEFORE INSERT OR UPDATE ON MonAccountType FOR EACH ROW EXECUTE FUNCTION MonAccountType_nulls();
CREATE INDEX ix_MonAccountType_Parent ON MonAccountType (Parent, GroupName);
CREATE INDEX ix_MonAccountType_code ON MonAccountType (code);
CREATE INDEX ix_MonAccountType_UserRecord ON MonAccountType (UserRecord);

CREATE TABLE DocumentGroup (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE DocumentGroup IS 'DocumentGroup';
COMMENT ON COLUMN DocumentGroup.GroupID IS 'GroupID';
COMMENT ON COLUMN DocumentGroup.GroupName IS 'GroupName';
COMMENT ON COLUMN DocumentGroup.Parent IS 'Parent';
COMMENT ON COLUMN DocumentGroup.code IS 'code';
COMMENT ON COLUMN DocumentGroup.Ierarch IS 'Ierarch';
COMMENT ON COLUMN DocumentGroup.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN DocumentGroup.UserRecord IS 'UserRecord';
CREATE FUNCTION DocumentGroup_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER DocumentGroup_nulls BEFORE INSERT OR UPDATE ON DocumentGroup FOR EACH ROW EXECUTE FUNCTION DocumentGroup_nulls();
CREATE INDEX ix_DocumentGroup_Parent ON DocumentGroup (Parent, GroupName);
CREATE INDEX ix_DocumentGroup_code ON DocumentGroup (code);
CREATE INDEX ix_DocumentGroup_UserRecord ON DocumentGroup (UserRecord);

CREATE TABLE DocumentABC (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE DocumentABC IS 'DocumentABC';
COMMENT ON COLUMN DocumentABC.GroupID IS 'GroupID';
COMMENT ON COLUMN DocumentABC.GroupName IS 'GroupName';
COMMENT ON COLUMN DocumentABC.Parent IS 'Parent';
COMMENT ON COLUMN DocumentABC.code IS 'code';
COMMENT ON COLUMN DocumentABC.Ierarch IS 'Ierarch';
COMMENT ON COLUMN DocumentABC.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN DocumentABC.UserRecord IS 'UserRecord';
CREATE FUNCTION DocumentABC_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER DocumentABC_nulls BEFORE INSERT OR UPDATE ON DocumentABC FOR EACH ROW EXECUTE FUNCTION DocumentABC_nulls();
CREATE INDEX ix_DocumentABC_Parent ON DocumentABC (Parent, GroupName);
CREATE INDEX ix_DocumentABC_code ON DocumentABC (code);
CREATE INDEX ix_DocumentABC_UserRecord ON DocumentABC (UserRecord);

CREATE TABLE DocumentType (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE DocumentType IS 'DocumentType';
COMMENT ON COLUMN DocumentType.GroupID IS 'GroupID';
COMMENT ON COLUMN DocumentType.GroupName IS 'GroupName';
COMMENT ON COLUMN DocumentType.Parent IS 'Parent';
COMMENT ON COLUMN DocumentType.code IS 'code';
COMMENT ON COLUMN DocumentType.Ierarch IS 'Ierarch';
COMMENT ON COLUMN DocumentType.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN DocumentType.UserRecord IS 'UserRecord';
CREATE FUNCTION DocumentType_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER DocumentType_nulls BEFORE INSERT OR UPDATE ON DocumentType FOR EACH ROW EXECUTE FUNCTION DocumentType_nulls();
CREATE INDEX ix_DocumentType_Parent ON DocumentType (Parent, GroupName);
CREATE INDEX ix_DocumentType_code ON DocumentType (code);
CREATE INDEX ix_DocumentType_UserRecord ON DocumentType (UserRecord);

CREATE TABLE UsersGroup (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE UsersGroup IS 'UsersGroup';
COMMENT ON COLUMN UsersGroup.GroupID IS 'GroupID';
COMMENT ON COLUMN UsersGroup.GroupName IS 'GroupName';
COMMENT ON COLUMN UsersGroup.Parent IS 'Parent';
COMMENT ON COLUMN UsersGroup.code IS 'code';
COMMENT ON COLUMN UsersGroup.Ierarch IS 'Ierarch';
COMMENT ON COLUMN UsersGroup.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN UsersGroup.UserRecord IS 'UserRecord';
CREATE FUNCTION UsersGroup_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER UsersGroup_nulls BEFORE INSERT OR UPDATE ON UsersGroup FOR EACH ROW EXECUTE FUNCTION UsersGroup_nulls();
CREATE INDEX ix_UsersGroup_Parent ON UsersGroup (Parent, GroupName);
CREATE INDEX ix_UsersGroup_code ON UsersGroup (code);
CREATE INDEX ix_UsersGroup_UserRecord ON UsersGroup (UserRecord);

CREATE TABLE UsersABC (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE UsersABC IS 'UsersABC';
COMMENT ON COLUMN UsersABC.GroupID IS 'GroupID';
COMMENT ON COLUMN UsersABC.GroupName IS 'GroupName';
COMMENT ON COLUMN UsersABC.Parent IS 'Parent';
COMMENT ON COLUMN UsersABC.code IS 'code';
COMMENT ON COLUMN UsersABC.Ierarch IS 'Ierarch';
COMMENT ON COLUMN UsersABC.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN UsersABC.UserRecord IS 'UserRecord';
CREATE FUNCTION UsersABC_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER UsersABC_nulls BEFORE INSERT OR UPDATE ON UsersABC FOR EACH ROW EXECUTE FUNCTION UsersABC_nulls();
CREATE INDEX ix_UsersABC_Parent ON UsersABC (Parent, GroupName);
CREATE INDEX ix_UsersABC_code ON UsersABC (code);
CREATE INDEX ix_UsersABC_UserRecord ON UsersABC (UserRecord);

CREATE TABLE UsersType (
    GroupID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    GroupName citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    code INTEGER NOT NULL DEFAULT 1,
    Ierarch citext,
    TimeRecord jetdate,
    UserRecord INTEGER NOT NULL DEFAULT 0
);
COMMENT ON TABLE UsersType IS 'UsersType';
COMMENT ON COLUMN UsersType.GroupID IS 'GroupID';
COMMENT ON COLUMN UsersType.GroupName IS 'GroupName';
COMMENT ON COLUMN UsersType.Parent IS 'Parent';
COMMENT ON COLUMN UsersType.code IS 'code';
COMMENT ON COLUMN UsersType.Ierarch IS 'Ierarch';
COMMENT ON COLUMN UsersType.TimeRecord IS 'TimeRecord';
COMMENT ON COLUMN UsersType.UserRecord IS 'UserRecord';
CREATE FUNCTION UsersType_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    NEW.code := coalesce(NEW.code, 1);
    NEW.UserRecord := coalesce(NEW.UserRecord, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER UsersType_nulls BEFORE INSERT OR UPDATE ON UsersType FOR EACH ROW EXECUTE FUNCTION UsersType_nulls();
CREATE INDEX ix_UsersType_Parent ON UsersType (Parent, GroupName);
CREATE INDEX ix_UsersType_code ON UsersType (code);
CREATE INDEX ix_UsersType_UserRecord ON UsersType (UserRecord);

-- Lookup tables: the texts of coded fields. Their rows are part of the delivered database.
CREATE TABLE Statusn (
    pKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    StatusDesc citext
);
COMMENT ON TABLE Statusn IS 'Statusn';
COMMENT ON COLUMN Statusn.pKey IS 'pKey';
COMMENT ON COLUMN Statusn.StatusDesc IS 'StatusDesc';

CREATE TABLE StatusRepl (
    pKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    ReplDesc citext
);
COMMENT ON TABLE StatusRepl IS 'StatusRepl';
COMMENT ON COLUMN StatusRepl.pKey IS 'pKey';
COMMENT ON COLUMN StatusRepl.ReplDesc IS 'ReplDesc';

CREATE TABLE Priority (
    pKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    PriorityDesc citext
);
COMMENT ON TABLE Priority IS 'Priority';
COMMENT ON COLUMN Priority.pKey IS 'pKey';
COMMENT ON COLUMN Priority.PriorityDesc IS 'PriorityDesc';

CREATE TABLE PredType (
    pKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    PreTypeDescr citext
);
COMMENT ON TABLE PredType IS 'PredType';
COMMENT ON COLUMN PredType.pKey IS 'pKey';
COMMENT ON COLUMN PredType.PreTypeDescr IS 'PreTypeDescr';

-- Records keep the department as text; this table only feeds the department combos.
CREATE TABLE Department (
    PKey integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    DepartmentDesc citext,
    Parent INTEGER NOT NULL DEFAULT 0,
    Ierarch citext
);
COMMENT ON TABLE Department IS 'Department';
COMMENT ON COLUMN Department.PKey IS 'PKey';
COMMENT ON COLUMN Department.DepartmentDesc IS 'DepartmentDesc';
COMMENT ON COLUMN Department.Parent IS 'Parent';
COMMENT ON COLUMN Department.Ierarch IS 'Ierarch';
CREATE FUNCTION Department_nulls() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.Parent := coalesce(NEW.Parent, 0);
    RETURN NEW;
END $$;
CREATE TRIGGER Department_nulls BEFORE INSERT OR UPDATE ON Department FOR EACH ROW EXECUTE FUNCTION Department_nulls();

-- Stored queries. The program reads them as tables ("select * from View where ..."), so every
-- column it addresses by name carries that name, and views that are read by position keep their
-- column order. List views and the time-sheet views also carry the record fields that tree nodes,
-- filters and finds select on (Categories, cType, Parent, names, dates, keys).
--
-- Display names: a person is first, middle and last name joined by blanks; a company is its
-- Fullname, or CompanyName when that is empty; a task in a "Project:Task" text is the project's
-- name, ":" and TskName (just TskName without a project). Computed texts compare without case
-- like the table columns.
--
-- Sums: "estimate" and "actual" columns add the estimate and the actual fields of the detail
-- rows; total() gives 0.0 for no rows, so a sum is never Null and divides in floating point.
-- Average rates and prices are weighted by hours, quantities or amounts, so that
-- quantity x average = the sum of quantity x price; they are 0 when the weights sum to 0.
-- A task's expenses (its estimated and actual cost) are its staff cost (hours x rate), its
-- material cost (consumed quantity x price) and the money it paid out (debits x currency rate).

-- List views -----------------------------------------------------------------------------------

CREATE VIEW ProjectList AS
SELECT p.PKey, p.ProjectName, p.PrFullname AS PrFullName, p.Department, p.StartDate,
       p.DeliveryDate, p.EstimateCost,
       coalesce(nullif(c.Fullname, ''), c.CompanyName) AS CompanyName,
       trim(coalesce(m.FirstName, '') || ' ' || coalesce(nullif(m.MiddleName, '') || ' ', '')
            || coalesce(m.LastName, ''))::citext AS ManagerName,
       pri.PriorityDesc, st.StatusDesc, p.Percent, pt.GroupName AS PrType,
       pg.GroupName AS PrCategory,
       p.Parent, p.Client, p.Manager, p.Status, p.Priority, p.Categories, p.cType, p.Comments,
       p.UserRecord, p.TimeRecord
FROM Project p
LEFT JOIN Company c ON c.PKey = p.Client
LEFT JOIN Person m ON m.PKey = p.Manager
LEFT JOIN Priority pri ON pri.pKey = p.Priority
LEFT JOIN Statusn st ON st.pKey = p.Status
LEFT JOIN ProjectType pt ON pt.GroupID = p.cType
LEFT JOIN ProjectGroup pg ON pg.GroupID = p.Categories;

CREATE VIEW TaskList AS
-- StatusR is the status text, Null without a status, so "StatusR > 0" keeps tasks with a status.
SELECT t.PKey, t.TskName, t.StartDate, t.DeliveryDate, t.Duration, t.Department,
       t.EstimateCost, t.ActualCost, pr.ProjectName, st.StatusDesc, pri.PriorityDesc,
       m.LastName, tg.GroupName AS TaskCategory, t.PercentComplete, tt.GroupName AS TaskType,
       t.Project, t.Status, st.StatusDesc AS StatusR,
       t.Manager, t.Priority, t.Categories, t.cType, t.UnitDuration, t.LabourHours, t.restDay,
       t.Notes, t.UserRecord, t.TimeRecord
FROM Task t
LEFT JOIN Project pr ON pr.PKey = t.Project
LEFT JOIN Statusn st ON st.pKey = t.Status
LEFT JOIN Priority pri ON pri.pKey = t.Priority
LEFT JOIN Person m ON m.PKey = t.Manager
LEFT JOIN TaskGroup tg ON tg.GroupID = t.Categories
LEFT JOIN TaskType tt ON tt.GroupID = t.cType;

CREATE VIEW PersonList AS
-- CompanyName is the linked company's name, or the company typed as text without a link.
SELECT p.PKey, p.Title, p.FirstName, p.MiddleName, p.LastName, p.Suffix,
       coalesce(nullif(c.Fullname, ''), c.CompanyName, p.Company) AS CompanyName,
       p.Department, p.JobTitle, p.Street, p.Street2, p.Street3, p.City, p.State, p.PostalCode,
       p.Country, p.Phone, p.Phone2, p.MobilePhone, p.Fax, p.Birthday, p.EmailAddress,
       p.Webpage AS WebPage, pg.GroupName AS Category, pt.GroupName AS PersonType, p.HourlyRate,
       p.Fullname, p.Company, p.CompanyKey, p.Parent, p.Categories, p.cType, p.Notes,
       p.UserRecord, p.TimeRecord
FROM Person p
LEFT JOIN Company c ON c.PKey = p.CompanyKey
LEFT JOIN PersonGroup pg ON pg.GroupID = p.Categories
LEFT JOIN PersonType pt ON pt.GroupID = p.cType;

CREATE VIEW CompanyList AS
-- CurrBalance: the company's actual transactions converted at their rates (credits above 0).
SELECT c.PKey, c.CompanyName, c.Fullname AS FullName, c.BillingAddress1, c.BillingAddress2,
       c.BillingAddress3, c.BillingAddress4, c.BillingCity, c.BillingState, c.BillingCountry,
       c.BillingPostalCode, c.Phone1, c.Phone2, c.Fax, c.Email, c.Webpage AS WebPage,
       c.AccountNumber, c.Bank, c.CreditLimit,
       (SELECT total(x.Amount * x.CurrRate) FROM MonAccountAction x WHERE x.Company = c.PKey)
           AS CurrBalance,
       c.Contact, c.AltContact, ct.GroupName AS CompanyType, c.ResaleNumber,
       cg.GroupName AS Category,
       c.Parent, c.ContactKey, c.AltContactKey, c.ShippAddress1, c.ShippAddress2,
       c.ShippAddress3, c.ShippAddress4, c.ShippCity, c.ShippState, c.ShippPostalCode,
       c.ShippCountry, c.PaymentTerm, c.InActive, c.Categories, c.cType, c.Comments,
       c.UserRecord, c.TimeRecord
FROM Company c
LEFT JOIN CompanyType ct ON ct.GroupID = c.cType
LEFT JOIN CompanyGroup cg ON cg.GroupID = c.Categories;

CREATE VIEW MaterialList AS
-- SumQuantity and OnHand are the stock on hand (kept true by the triggers).
SELECT m.PKey, m.MaterialName, m.MUnit, m.Cost, m.OnHand AS SumQuantity, m.SalesPrice,
       mg.GroupName AS Category, m.BarCode, m.MaterialLabel, mt.GroupName AS MaterialType,
       coalesce(nullif(c.Fullname, ''), c.CompanyName) AS CompanyName, m.MaterialID,
       m.OnHand, m.Vendor, m.Categories, m.cType, m.Notes, m.UserRecord, m.TimeRecord
FROM Material m
LEFT JOIN Company c ON c.PKey = m.Vendor
LEFT JOIN MaterialGroup mg ON mg.GroupID = m.Categories
LEFT JOIN MaterialType mt ON mt.GroupID = m.cType;

CREATE VIEW MonAccountList AS
-- OnHand: the balance, the sum of the account's actual amounts.
SELECT a.PKey, a.AccountName, a.CurrencyName, a.BankName, a.BankAddress, a.BankCity,
       ag.GroupName AS Category, a.BankCountry, a.BankPostalCode, at.GroupName AS AccountType,
       coalesce(nullif(c.Fullname, ''), c.CompanyName) AS CompanyName, a.Swift,
       (SELECT total(x.Amount) FROM MonAccountAction x WHERE x.AccountKey = a.PKey) AS OnHand,
       trim(coalesce(p.FirstName, '') || ' ' || coalesce(nullif(p.MiddleName, '') || ' ', '')
            || coalesce(p.LastName, ''))::citext AS PersonName,
       a.AccountNumber, a.CompanyKey, a.PersonKey, a.Categories, a.cType, a.Notes,
       a.UserRecord, a.TimeRecord
FROM MonAccount a
LEFT JOIN Company c ON c.PKey = a.CompanyKey
LEFT JOIN Person p ON p.PKey = a.PersonKey
LEFT JOIN MonAccountGroup ag ON ag.GroupID = a.Categories
LEFT JOIN MonAccountType at ON at.GroupID = a.cType;

CREATE VIEW DocumentList AS
SELECT d.PKey, d.DocumentName, d.subject AS Subject, d.DateCreate, d.DateRec, d.DateRepl,
       dg.GroupName AS Category,
       trim(coalesce(pf.FirstName, '') || ' ' || coalesce(nullif(pf.MiddleName, '') || ' ', '')
            || coalesce(pf.LastName, ''))::citext AS PersonFromN,
       coalesce(nullif(cf.Fullname, ''), cf.CompanyName) AS CompanyFromN,
       trim(coalesce(pt.FirstName, '') || ' ' || coalesce(nullif(pt.MiddleName, '') || ' ', '')
            || coalesce(pt.LastName, ''))::citext AS PersonToN,
       coalesce(nullif(ct.Fullname, ''), ct.CompanyName) AS CompanyToN,
       dt.GroupName AS DocumentType, st.StatusDesc, st.StatusDesc AS StatusR,
       pri.PriorityDesc, sr.ReplDesc, d.Replied, pr.ProjectName, t.TskName, d.ParentD,
       d.PersonFrom, d.PersonTo, d.CompanyFrom, d.CompanyTo, d.ProjectKey, d.TaskKey,
       d.Status, d.Priority, d.Categories, d.cType, d.EmailFrom, d.EmailTo, d.MessageID,
       d.UserRecord, d.TimeRecord
FROM Document d
LEFT JOIN Person pf ON pf.PKey = d.PersonFrom
LEFT JOIN Company cf ON cf.PKey = d.CompanyFrom
LEFT JOIN Person pt ON pt.PKey = d.PersonTo
LEFT JOIN Company ct ON ct.PKey = d.CompanyTo
LEFT JOIN DocumentGroup dg ON dg.GroupID = d.Categories
LEFT JOIN DocumentType dt ON dt.GroupID = d.cType
LEFT JOIN Statusn st ON st.pKey = d.Status
LEFT JOIN Priority pri ON pri.pKey = d.Priority
LEFT JOIN StatusRepl sr ON sr.pKey = d.Replied
LEFT JOIN Project pr ON pr.PKey = d.ProjectKey
LEFT JOIN Task t ON t.PKey = d.TaskKey;

CREATE VIEW UserList AS
-- No password column: the list never needs it.
SELECT u.PKey, u.UserName,
       trim(coalesce(p.FirstName, '') || ' ' || coalesce(nullif(p.MiddleName, '') || ' ', '')
            || coalesce(p.LastName, ''))::citext AS PersonName,
       ug.GroupName AS Category, ut.GroupName AS UserType,
       u.PersonKey, u.Status, u.Categories, u.cType, u.UserRecord, u.TimeRecord
FROM users u
LEFT JOIN Person p ON p.PKey = u.PersonKey
LEFT JOIN UsersGroup ug ON ug.GroupID = u.Categories
LEFT JOIN UsersType ut ON ut.GroupID = u.cType;

-- Sums and stock -------------------------------------------------------------------------------

CREATE VIEW TaskInfo AS
-- Read by position: 0 key, 1 name, 2 status, 3 start, 4 end, 5/6 estimated/actual staff cost,
-- 7/8 material cost, 9/10 expenses (the task's total cost), 11 project, 12/13 money paid out.
-- The task triggers store columns 9 and 10 as Task.EstimateCost and Task.ActualCost with the
-- same expressions.
SELECT t.PKey, t.TskName, st.StatusDesc, t.StartDate, t.DeliveryDate,
       (SELECT total(j.EstJobHours * j.EstRate) FROM PersonJob j WHERE j.TaskKey = t.PKey)
           AS EstimateJob,
       (SELECT total(j.JobHours * j.ActRate) FROM PersonJob j WHERE j.TaskKey = t.PKey)
           AS ActualJob,
       (SELECT 0 - total(a.EstQuantity * a.EstPrice) FROM MaterialAction a
        WHERE a.TaskKey = t.PKey) AS EstimateMat,
       (SELECT 0 - total(a.Quantity * a.Price) FROM MaterialAction a WHERE a.TaskKey = t.PKey)
           AS ActualMat,
       (SELECT total(j.EstJobHours * j.EstRate) FROM PersonJob j WHERE j.TaskKey = t.PKey)
       + (SELECT 0 - total(a.EstQuantity * a.EstPrice) FROM MaterialAction a
          WHERE a.TaskKey = t.PKey)
       + (SELECT 0 - total(x.EstAmount * x.EstCurrRate) FROM MonAccountAction x
          WHERE x.TaskKey = t.PKey AND x.EstAmount < 0) AS EstimateExpenses,
       (SELECT total(j.JobHours * j.ActRate) FROM PersonJob j WHERE j.TaskKey = t.PKey)
       + (SELECT 0 - total(a.Quantity * a.Price) FROM MaterialAction a WHERE a.TaskKey = t.PKey)
       + (SELECT 0 - total(x.Amount * x.CurrRate) FROM MonAccountAction x
          WHERE x.TaskKey = t.PKey AND x.Amount < 0) AS ActualExpenses,
       t.Project,
       (SELECT 0 - total(x.EstAmount * x.EstCurrRate) FROM MonAccountAction x
        WHERE x.TaskKey = t.PKey AND x.EstAmount < 0) AS EstimateMoney,
       (SELECT 0 - total(x.Amount * x.CurrRate) FROM MonAccountAction x
        WHERE x.TaskKey = t.PKey AND x.Amount < 0) AS ActualMoney
FROM Task t
LEFT JOIN Statusn st ON st.pKey = t.Status;

CREATE VIEW ProjectInfo AS
-- The project's own tasks (not its subprojects'); the project editor adds up a subtree.
-- Read by position as TaskInfo: 11 parent, 12 full name.
SELECT p.PKey, p.ProjectName, st.StatusDesc, p.StartDate, p.DeliveryDate,
       (SELECT total(j.EstJobHours * j.EstRate) FROM Task t JOIN PersonJob j ON j.TaskKey = t.PKey
        WHERE t.Project = p.PKey) AS EstimateJob,
       (SELECT total(j.JobHours * j.ActRate) FROM Task t JOIN PersonJob j ON j.TaskKey = t.PKey
        WHERE t.Project = p.PKey) AS ActualJob,
       (SELECT 0 - total(a.EstQuantity * a.EstPrice) FROM Task t
        JOIN MaterialAction a ON a.TaskKey = t.PKey WHERE t.Project = p.PKey) AS EstimateMat,
       (SELECT 0 - total(a.Quantity * a.Price) FROM Task t
        JOIN MaterialAction a ON a.TaskKey = t.PKey WHERE t.Project = p.PKey) AS ActualMat,
       (SELECT total(j.EstJobHours * j.EstRate) FROM Task t JOIN PersonJob j ON j.TaskKey = t.PKey
        WHERE t.Project = p.PKey)
       + (SELECT 0 - total(a.EstQuantity * a.EstPrice) FROM Task t
          JOIN MaterialAction a ON a.TaskKey = t.PKey WHERE t.Project = p.PKey)
       + (SELECT 0 - total(x.EstAmount * x.EstCurrRate) FROM Task t
          JOIN MonAccountAction x ON x.TaskKey = t.PKey
          WHERE t.Project = p.PKey AND x.EstAmount < 0) AS EstimateExpenses,
       (SELECT total(j.JobHours * j.ActRate) FROM Task t JOIN PersonJob j ON j.TaskKey = t.PKey
        WHERE t.Project = p.PKey)
       + (SELECT 0 - total(a.Quantity * a.Price) FROM Task t
          JOIN MaterialAction a ON a.TaskKey = t.PKey WHERE t.Project = p.PKey)
       + (SELECT 0 - total(x.Amount * x.CurrRate) FROM Task t
          JOIN MonAccountAction x ON x.TaskKey = t.PKey
          WHERE t.Project = p.PKey AND x.Amount < 0) AS ActualExpenses,
       p.Parent, p.PrFullname AS PrFullName
FROM Project p
LEFT JOIN Statusn st ON st.pKey = p.Status;

CREATE VIEW JobSumTask AS
SELECT s.TaskKey,
       (coalesce(nullif(pr.ProjectName, '') || ':', '') || coalesce(t.TskName, ''))::citext AS TaskName,
       s.PersonKey,
       trim(coalesce(p.FirstName, '') || ' ' || coalesce(nullif(p.MiddleName, '') || ' ', '')
            || coalesce(p.LastName, ''))::citext AS PersonName,
       s.Estimate, s.Actual, s.AvEstRate, s.AvActRate
FROM (SELECT TaskKey, PersonKey, total(EstJobHours) AS Estimate, total(JobHours) AS Actual,
             CASE WHEN total(EstJobHours) = 0 THEN 0.0
                  ELSE total(EstJobHours * EstRate) / total(EstJobHours) END AS AvEstRate,
             CASE WHEN total(JobHours) = 0 THEN 0.0
                  ELSE total(JobHours * ActRate) / total(JobHours) END AS AvActRate
      FROM PersonJob GROUP BY TaskKey, PersonKey) s
LEFT JOIN Task t ON t.PKey = s.TaskKey
LEFT JOIN Project pr ON pr.PKey = t.Project
LEFT JOIN Person p ON p.PKey = s.PersonKey;

CREATE VIEW MatActionSumTask AS
-- Consumption shows as positive quantities. Read by position: 0 task key, 1 "Project:Task",
-- 2 material key, 3 estimate, 4 actual, 5/6 average prices, 7 material name.
SELECT s.TaskKey,
       (coalesce(nullif(pr.ProjectName, '') || ':', '') || coalesce(t.TskName, ''))::citext AS TaskName,
       s.MaterialKey, s.Estimate, s.Actual, s.AvEstPrice, s.AvActPrice, m.MaterialName
FROM (SELECT TaskKey, MaterialKey, 0 - total(EstQuantity) AS Estimate,
             0 - total(Quantity) AS Actual,
             CASE WHEN total(EstQuantity) = 0 THEN 0.0
                  ELSE total(EstQuantity * EstPrice) / total(EstQuantity) END AS AvEstPrice,
             CASE WHEN total(Quantity) = 0 THEN 0.0
                  ELSE total(Quantity * Price) / total(Quantity) END AS AvActPrice
      FROM MaterialAction WHERE TaskKey > 0 GROUP BY TaskKey, MaterialKey) s
LEFT JOIN Task t ON t.PKey = s.TaskKey
LEFT JOIN Project pr ON pr.PKey = t.Project
LEFT JOIN Material m ON m.PKey = s.MaterialKey;

CREATE VIEW JobProject AS
SELECT s.Project, s.PersonKey,
       trim(coalesce(p.FirstName, '') || ' ' || coalesce(nullif(p.MiddleName, '') || ' ', '')
            || coalesce(p.LastName, ''))::citext AS PersonName,
       s.Estimate, s.Actual, s.AvEstRate, s.AvActRate
FROM (SELECT t.Project, j.PersonKey, total(j.EstJobHours) AS Estimate,
             total(j.JobHours) AS Actual,
             CASE WHEN total(j.EstJobHours) = 0 THEN 0.0
                  ELSE total(j.EstJobHours * j.EstRate) / total(j.EstJobHours) END AS AvEstRate,
             CASE WHEN total(j.JobHours) = 0 THEN 0.0
                  ELSE total(j.JobHours * j.ActRate) / total(j.JobHours) END AS AvActRate
      FROM Task t JOIN PersonJob j ON j.TaskKey = t.PKey
      GROUP BY t.Project, j.PersonKey) s
LEFT JOIN Person p ON p.PKey = s.PersonKey;

CREATE VIEW PlanMaterial AS
-- Consumption shows as positive quantities.
SELECT s.Project, s.MaterialKey, m.MaterialName, s.Estimate, s.Actual, s.AvEstPrice,
       s.AvActPrice
FROM (SELECT t.Project, a.MaterialKey, 0 - total(a.EstQuantity) AS Estimate,
             0 - total(a.Quantity) AS Actual,
             CASE WHEN total(a.EstQuantity) = 0 THEN 0.0
                  ELSE total(a.EstQuantity * a.EstPrice) / total(a.EstQuantity) END
                 AS AvEstPrice,
             CASE WHEN total(a.Quantity) = 0 THEN 0.0
                  ELSE total(a.Quantity * a.Price) / total(a.Quantity) END AS AvActPrice
      FROM Task t JOIN MaterialAction a ON a.TaskKey = t.PKey
      GROUP BY t.Project, a.MaterialKey) s
LEFT JOIN Material m ON m.PKey = s.MaterialKey;

CREATE VIEW MoneyCompProject AS
-- Per project, company (or person) and currency: amounts of different currencies are not added.
SELECT s.Project, s.Company, coalesce(nullif(c.Fullname, ''), c.CompanyName) AS FullName,
       s.CurrencyName, s.Estimate, s.Actual, s.AvgEstCurrRate, s.AvgCurrRate
FROM (SELECT t.Project, x.Company, a.CurrencyName, total(x.EstAmount) AS Estimate,
             total(x.Amount) AS Actual,
             CASE WHEN total(x.EstAmount) = 0 THEN 0.0
                  ELSE total(x.EstAmount * x.EstCurrRate) / total(x.EstAmount) END
                 AS AvgEstCurrRate,
             CASE WHEN total(x.Amount) = 0 THEN 0.0
                  ELSE total(x.Amount * x.CurrRate) / total(x.Amount) END AS AvgCurrRate
      FROM Task t JOIN MonAccountAction x ON x.TaskKey = t.PKey
      LEFT JOIN MonAccount a ON a.PKey = x.AccountKey
      WHERE +x.Person = 0
      GROUP BY t.Project, x.Company, a.CurrencyName) s
LEFT JOIN Company c ON c.PKey = s.Company;

CREATE VIEW MoneyPersProject AS
SELECT s.Project, s.Person,
       trim(coalesce(p.FirstName, '') || ' ' || coalesce(nullif(p.MiddleName, '') || ' ', '')
            || coalesce(p.LastName, ''))::citext AS FullName,
       s.CurrencyName, s.Estimate, s.Actual, s.AvgEstCurrRate, s.AvgCurrRate
FROM (SELECT t.Project, x.Person, a.CurrencyName, total(x.EstAmount) AS Estimate,
             total(x.Amount) AS Actual,
             CASE WHEN total(x.EstAmount) = 0 THEN 0.0
                  ELSE total(x.EstAmount * x.EstCurrRate) / total(x.EstAmount) END
                 AS AvgEstCurrRate,
             CASE WHEN total(x.Amount) = 0 THEN 0.0
                  ELSE total(x.Amount * x.CurrRate) / total(x.Amount) END AS AvgCurrRate
      FROM Task t JOIN MonAccountAction x ON x.TaskKey = t.PKey
      LEFT JOIN MonAccount a ON a.PKey = x.AccountKey
      WHERE +x.Person > 0
      GROUP BY t.Project, x.Person, a.CurrencyName) s
LEFT JOIN Person p ON p.PKey = s.Person;

CREATE VIEW MaterialOnHand AS
-- The live stock: receipts are positive and use negative, so it is the plain sum.
SELECT MaterialKey, total(Quantity) AS SumQuantity
FROM MaterialAction
GROUP BY MaterialKey;

CREATE VIEW MonAccountOnHand AS
SELECT AccountKey, total(Amount) AS SumofAmount
FROM MonAccountAction
GROUP BY AccountKey;

CREATE VIEW MaterialStock AS
-- Read by position: 0 key, 1 name, 2 quantity on hand; the time sheet hides the rest.
SELECT m.PKey, m.MaterialName, m.OnHand AS SumQuantity, m.MUnit, m.MaterialID, m.Vendor,
       m.Categories, m.cType
FROM Material m;

-- Action lists -----------------------------------------------------------------------------------

CREATE VIEW PersonUsage AS
-- One row per person and task, the rows of one person together. The jobs are summed on their own
-- before the person, task and project are joined, so the joins meet one row per person and task
-- instead of every job; a clause on PersonKey still narrows the jobs before they are summed.
SELECT j.PersonKey,
       trim(coalesce(p.FirstName, '') || ' '
            || coalesce(nullif(p.MiddleName, '') || ' ', '')
            || coalesce(p.LastName, ''))::citext AS PersonName,
       (coalesce(nullif(pr.ProjectName, '') || ':', '') || coalesce(t.TskName, ''))::citext AS TaskName,
       j.Estimate, j.Actual, j.TaskKey, p.LastName, p.FirstName, p.CompanyKey, p.Categories,
       p.cType
FROM (SELECT PersonKey, TaskKey, total(EstJobHours) AS Estimate, total(JobHours) AS Actual
      FROM PersonJob
      GROUP BY PersonKey, TaskKey) j
JOIN Person p ON p.PKey = j.PersonKey
LEFT JOIN Task t ON t.PKey = j.TaskKey
LEFT JOIN Project pr ON pr.PKey = t.Project
ORDER BY PersonName, PersonKey, TaskName, TaskKey;

CREATE VIEW PersonUsageAct AS
SELECT j.PersonKey, j.TaskKey, j.DateFrom, j.DateTo, j.EstJobHours, j.JobHours, j.PKey,
       j.EstRate, j.ActRate, p.LastName, p.FirstName, p.CompanyKey, p.Categories, p.cType
FROM PersonJob j
JOIN Person p ON p.PKey = j.PersonKey;

CREATE VIEW PersonJobEst AS
-- The estimate rows, with the estimate hours and rate under the names of the actual ones.
SELECT PKey, DateFrom, DateTo, EstJobHours AS JobHours, EstRate AS ActRate, TaskKey, PersonKey
FROM PersonJob
WHERE EstJobHours <> 0;

CREATE VIEW MaterialUsage AS
SELECT a.PKey, a.MaterialKey, a.TaskKey, a.Company, a.DateAct, a.EstQuantity, a.Quantity,
       m.MaterialName, m.Vendor, m.Categories, m.cType
FROM MaterialAction a
JOIN Material m ON m.PKey = a.MaterialKey;

CREATE VIEW MaterialUsageEstAct AS
-- Stored signs: receipts positive, use in tasks negative.
SELECT a.MaterialKey, a.TaskKey, a.DateAct, a.EstQuantity, a.Quantity, a.PKey, a.Company,
       a.EstPrice, a.Price, m.MaterialName, m.Vendor, m.Categories, m.cType
FROM MaterialAction a
JOIN Material m ON m.PKey = a.MaterialKey;

CREATE VIEW MoneyActionList AS
-- CompanyName and PersonName are the other party of the transaction.
SELECT x.PKey, x.AccountKey, a.AccountName, a.CurrencyName,
       coalesce(nullif(c.Fullname, ''), c.CompanyName) AS CompanyName,
       trim(coalesce(p.FirstName, '') || ' ' || coalesce(nullif(p.MiddleName, '') || ' ', '')
            || coalesce(p.LastName, ''))::citext AS PersonName,
       x.Company, x.DateAct, x.EstAmount, x.Amount, x.Person, x.TaskKey, x.DocumentKey,
       x.EstCurrRate, x.CurrRate, a.CompanyKey, a.PersonKey, a.Categories, a.cType
FROM MonAccountAction x
JOIN MonAccount a ON a.PKey = x.AccountKey
LEFT JOIN Company c ON c.PKey = x.Company
LEFT JOIN Person p ON p.PKey = x.Person;

CREATE VIEW materialactionlist AS
SELECT a.PKey, m.MaterialName, a.EstQuantity, a.DateAct, a.MaterialKey, a.TaskKey, a.Quantity,
       a.Company, a.DocumentKey
FROM MaterialAction a
LEFT JOIN Material m ON m.PKey = a.MaterialKey;

-- Detail lists of the editors (read by position) -----------------------------------------------

CREATE VIEW PredTaskList AS
-- 0 link, 1 predecessor, 2 its name, 3 type text, 4 lag, 5 type, 6 successor, 7/8 its dates.
SELECT p.PKey, p.PredTask, t.TskName, y.PreTypeDescr, p.Lag, p.PredType, p.TaskKey,
       t.StartDate, t.DeliveryDate
FROM Predecessor p
LEFT JOIN Task t ON t.PKey = p.PredTask
LEFT JOIN PredType y ON y.pKey = p.PredType;

CREATE VIEW PredTaskO AS
SELECT p.TaskKey, s.StartDate AS StartTask, s.DeliveryDate AS DeliveryTask,
       t.StartDate AS StartPred, t.DeliveryDate AS DeliveryPred, p.PredType, p.Lag, p.PKey,
       p.PredTask
FROM Predecessor p
JOIN Task s ON s.PKey = p.TaskKey
JOIN Task t ON t.PKey = p.PredTask;

CREATE VIEW ProjTaskName AS
SELECT t.PKey,
       (coalesce(nullif(pr.ProjectName, '') || ':', '') || coalesce(t.TskName, ''))::citext AS TaskName,
       t.Project, t.TskName, pr.ProjectName
FROM Task t
LEFT JOIN Project pr ON pr.PKey = t.Project;

CREATE VIEW MoneyTaskCompany AS
-- The party filters are written "+x.Person" so that SQLite selects the rows by the reader's key
-- (task, company, account) rather than by the party column, which most rows share.
-- Company transactions (Person = 0): 0 key, 1 date, 2 account, 3 currency, 4/5 amounts,
-- 6/7 rates, 8 company, 9 document, 10 company key, 11 document key, 12 task key,
-- 13 account key, 14 "Project:Task".
SELECT x.PKey, x.DateAct, a.AccountName, a.CurrencyName, x.EstAmount, x.Amount, x.EstCurrRate,
       x.CurrRate, coalesce(nullif(c.Fullname, ''), c.CompanyName) AS CompanyName,
       d.DocumentName, x.Company, x.DocumentKey, x.TaskKey, x.AccountKey,
       (coalesce(nullif(pr.ProjectName, '') || ':', '') || coalesce(t.TskName, ''))::citext AS TaskName
FROM MonAccountAction x
LEFT JOIN MonAccount a ON a.PKey = x.AccountKey
LEFT JOIN Company c ON c.PKey = x.Company
LEFT JOIN Document d ON d.PKey = x.DocumentKey
LEFT JOIN Task t ON t.PKey = x.TaskKey
LEFT JOIN Project pr ON pr.PKey = t.Project
WHERE +x.Person = 0;

CREATE VIEW MoneyTaskPerson AS
-- Person transactions: as MoneyTaskCompany with the person in 8 and its key in 10.
SELECT x.PKey, x.DateAct, a.AccountName, a.CurrencyName, x.EstAmount, x.Amount, x.EstCurrRate,
       x.CurrRate,
       trim(coalesce(p.FirstName, '') || ' ' || coalesce(nullif(p.MiddleName, '') || ' ', '')
            || coalesce(p.LastName, ''))::citext AS PersonName,
       d.DocumentName, x.Person, x.DocumentKey, x.TaskKey, x.AccountKey
FROM MonAccountAction x
LEFT JOIN MonAccount a ON a.PKey = x.AccountKey
LEFT JOIN Person p ON p.PKey = x.Person
LEFT JOIN Document d ON d.PKey = x.DocumentKey
WHERE +x.Person > 0;

CREATE VIEW MoneyPerson AS
-- 0 key, 1 date, 2 account, 3 currency, 4/5 amounts, 6/7 rates, 8 "Project:Task", 9 document,
-- 10 person, 11 document key, 12 task key, 13 account key.
SELECT x.PKey, x.DateAct, a.AccountName, a.CurrencyName, x.EstAmount, x.Amount, x.EstCurrRate,
       x.CurrRate,
       (coalesce(nullif(pr.ProjectName, '') || ':', '') || coalesce(t.TskName, ''))::citext AS TaskName,
       d.DocumentName, x.Person, x.DocumentKey, x.TaskKey, x.AccountKey
FROM MonAccountAction x
LEFT JOIN MonAccount a ON a.PKey = x.AccountKey
LEFT JOIN Document d ON d.PKey = x.DocumentKey
LEFT JOIN Task t ON t.PKey = x.TaskKey
LEFT JOIN Project pr ON pr.PKey = t.Project;

CREATE VIEW MaterialCompany AS
-- Receipts and shipments of a material (TaskKey = 0): 0 key, 1 date, 2 company, 3/4 quantities,
-- 5/6 prices, 7 material key, 8 company key, 9 document.
SELECT a.PKey, a.DateAct, coalesce(nullif(c.Fullname, ''), c.CompanyName) AS CompanyName,
       a.EstQuantity, a.Quantity, a.EstPrice, a.Price, a.MaterialKey, a.Company, d.DocumentName
FROM MaterialAction a
LEFT JOIN Company c ON c.PKey = a.Company
LEFT JOIN Document d ON d.PKey = a.DocumentKey
WHERE a.TaskKey = 0;

CREATE VIEW MaterialActionCompany AS
SELECT a.PKey, a.DateAct, m.MaterialName, m.MUnit, a.EstQuantity, a.Quantity, a.EstPrice,
       a.Price, d.DocumentName, a.MaterialKey, a.Company, a.TaskKey, a.DocumentKey
FROM MaterialAction a
LEFT JOIN Material m ON m.PKey = a.MaterialKey
LEFT JOIN Document d ON d.PKey = a.DocumentKey;

CREATE VIEW MonActionCompany AS
-- An account's company transactions: 0 key, 1 date, 2 company, 3/4 amounts, 5/6 rates,
-- 7 "Project:Task", 8 document, 9 company key, 10 document key, 11 task key, 12 account key.
SELECT x.PKey, x.DateAct, coalesce(nullif(c.Fullname, ''), c.CompanyName) AS CompanyName,
       x.EstAmount, x.Amount, x.EstCurrRate, x.CurrRate,
       (coalesce(nullif(pr.ProjectName, '') || ':', '') || coalesce(t.TskName, ''))::citext AS TaskName,
       d.DocumentName, x.Company, x.DocumentKey, x.TaskKey, x.AccountKey
FROM MonAccountAction x
LEFT JOIN Company c ON c.PKey = x.Company
LEFT JOIN Document d ON d.PKey = x.DocumentKey
LEFT JOIN Task t ON t.PKey = x.TaskKey
LEFT JOIN Project pr ON pr.PKey = t.Project
WHERE +x.Person = 0;

CREATE VIEW MonActionPerson AS
SELECT x.PKey, x.DateAct,
       trim(coalesce(p.FirstName, '') || ' ' || coalesce(nullif(p.MiddleName, '') || ' ', '')
            || coalesce(p.LastName, ''))::citext AS PersonName,
       x.EstAmount, x.Amount, x.EstCurrRate, x.CurrRate,
       (coalesce(nullif(pr.ProjectName, '') || ':', '') || coalesce(t.TskName, ''))::citext AS TaskName,
       d.DocumentName, x.Person, x.DocumentKey, x.TaskKey, x.AccountKey
FROM MonAccountAction x
LEFT JOIN Person p ON p.PKey = x.Person
LEFT JOIN Document d ON d.PKey = x.DocumentKey
LEFT JOIN Task t ON t.PKey = x.TaskKey
LEFT JOIN Project pr ON pr.PKey = t.Project
WHERE +x.Person > 0;

CREATE VIEW MaterialDocument AS
-- 0 key, 1 date, 2 material, 3 unit, 4/5 quantities, 6/7 prices, 8 document key, 9 task key,
-- 10 company key, 11 material key.
SELECT a.PKey, a.DateAct, m.MaterialName, m.MUnit, a.EstQuantity, a.Quantity, a.EstPrice,
       a.Price, a.DocumentKey, a.TaskKey, a.Company, a.MaterialKey
FROM MaterialAction a
LEFT JOIN Material m ON m.PKey = a.MaterialKey;

CREATE VIEW MonAccountDocument AS
-- 0 key, 1 date, 2 account, 3 currency, 4/5 amounts, 6/7 rates, 8 account key,
-- 9 document key, 10 task key, 11 company key, 12 person key.
SELECT x.PKey, x.DateAct, a.AccountName, a.CurrencyName, x.EstAmount, x.Amount, x.EstCurrRate,
       x.CurrRate, x.AccountKey, x.DocumentKey, x.TaskKey, x.Company, x.Person
FROM MonAccountAction x
LEFT JOIN MonAccount a ON a.PKey = x.AccountKey;

CREATE VIEW DocumentAssignList AS
-- 0 key, 1 person, 2/3 dates, 4 resolution, 5 notes, 6 status text, 7 document name,
-- 8 person key, 9 document key, 10 status.
SELECT da.PKey,
       trim(coalesce(p.FirstName, '') || ' ' || coalesce(nullif(p.MiddleName, '') || ' ', '')
            || coalesce(p.LastName, ''))::citext AS PersonName,
       da.DateAssign, da.DateEnd, da.Resolution, da.Notes, st.StatusDesc, d.DocumentName,
       da.PersonKey, da.DocumentKey, da.Status
FROM DocumentAssign da
LEFT JOIN Person p ON p.PKey = da.PersonKey
LEFT JOIN Document d ON d.PKey = da.DocumentKey
LEFT JOIN Statusn st ON st.pKey = da.Status;

CREATE VIEW MarketingList AS
SELECT mk.PKey, mk.PersonKey, mk.DocumentKey, d.DocumentName, mk.DateSent, mk.SendType,
       mk.Notes
FROM Marketing mk
LEFT JOIN Document d ON d.PKey = mk.DocumentKey;

CREATE VIEW PersonCompanyList AS
-- 0 key, 1 person, 2 job title, 3 department, 4 phone, 5 mobile, 6 e-mail, 7 birthday,
-- 8 company key.
SELECT p.PKey,
       trim(coalesce(p.FirstName, '') || ' ' || coalesce(nullif(p.MiddleName, '') || ' ', '')
            || coalesce(p.LastName, ''))::citext AS PersonName,
       p.JobTitle, p.Department, p.Phone, p.MobilePhone, p.EmailAddress, p.Birthday,
       p.CompanyKey
FROM Person p;

-- Calendar ---------------------------------------------------------------------------------------

CREATE VIEW calendarlist AS
SELECT c.PKey, c.ESubject, st.StatusDesc, c.StartDate, c.Status, c.Initiator, c.UserRecord,
       c.FinishDate, c.ELocation, c.Priority, c.Remind, c.RemDate
FROM Calendar c
LEFT JOIN Statusn st ON st.pKey = c.Status;

CREATE VIEW CalendarRepr AS
-- One row per participant; Initiator is the initiator's name, Remind and RemDate are the
-- participant's. SDate is the start's day, STime the start's time as "hh:mm".
SELECT c.PKey, c.ESubject, st.StatusDesc, c.StartDate, c.Status,
       trim(coalesce(i.FirstName, '') || ' ' || coalesce(nullif(i.MiddleName, '') || ' ', '')
            || coalesce(i.LastName, ''))::citext AS Initiator,
       cp.PersonKey, cp.Remind, cp.RemDate,
       CAST(trunc(c.StartDate) AS INTEGER) AS SDate,
       strftime('%H:%M', c.StartDate + 2415018.5) AS STime,
       cp.PKey AS CalPartKey, c.FinishDate, c.UserRecord
FROM CalParticipant cp
JOIN Calendar c ON c.PKey = cp.CalendarKey
LEFT JOIN Statusn st ON st.pKey = c.Status
LEFT JOIN Person i ON i.PKey = c.Initiator;

CREATE VIEW CalendarRem AS
SELECT c.PKey, c.ESubject, CAST(trunc(c.StartDate) AS INTEGER) AS SDate,
       strftime('%H:%M', c.StartDate + 2415018.5) AS STime, c.UserRecord, c.Remind, c.RemDate,
       c.StartDate
FROM Calendar c;

CREATE VIEW calparticipantlist AS
-- 0 key, 1 person, 2 event, 3 notes, 4 person key, 5 reminder date.
SELECT cp.PKey,
       trim(coalesce(p.FirstName, '') || ' ' || coalesce(nullif(p.MiddleName, '') || ' ', '')
            || coalesce(p.LastName, ''))::citext AS PersonName,
       cp.CalendarKey, cp.Notes, cp.PersonKey, cp.RemDate
FROM CalParticipant cp
LEFT JOIN Person p ON p.PKey = cp.PersonKey;

CREATE VIEW personproject AS
-- A person takes part in a project as its manager, as the manager of one of its tasks or by
-- working on one of its tasks; in a task as its manager or by working on it.
SELECT p.PKey, p.PrFullname, p.StartDate, p.DeliveryDate, p.Manager AS PersonKey
FROM Project p
WHERE p.Manager > 0
UNION
SELECT p.PKey, p.PrFullname, p.StartDate, p.DeliveryDate, t.Manager
FROM Task t
JOIN Project p ON p.PKey = t.Project
WHERE t.Manager > 0
UNION
SELECT p.PKey, p.PrFullname, p.StartDate, p.DeliveryDate, j.PersonKey
FROM PersonJob j
JOIN Task t ON t.PKey = j.TaskKey
JOIN Project p ON p.PKey = t.Project;

CREATE VIEW persontask AS
SELECT t.PKey, t.TskName, pr.ProjectName, t.StartDate, t.DeliveryDate, st.StatusDesc AS StatusR,
       t.Manager AS PersonKey
FROM Task t
LEFT JOIN Project pr ON pr.PKey = t.Project
LEFT JOIN Statusn st ON st.pKey = t.Status
WHERE t.Manager > 0
UNION
SELECT t.PKey, t.TskName, pr.ProjectName, t.StartDate, t.DeliveryDate, st.StatusDesc,
       j.PersonKey
FROM PersonJob j
JOIN Task t ON t.PKey = j.TaskKey
LEFT JOIN Project pr ON pr.PKey = t.Project
LEFT JOIN Statusn st ON st.pKey = t.Status;

CREATE VIEW persondocument AS
-- A document assigned to a person; StatusR is the document's status text.
SELECT da.PersonKey, d.DocumentName, da.DateEnd, st.StatusDesc AS StatusR, d.Replied,
       d.PKey, da.DateAssign, d.Status
FROM DocumentAssign da
JOIN Document d ON d.PKey = da.DocumentKey
LEFT JOIN Statusn st ON st.pKey = d.Status;

-- The type of every computed view column, which SQLite does not report (TypeName is one of
-- INTEGER, REAL, DATE, TEXT, BOOLEAN). Plain columns taken from a table need no entry.
CREATE TABLE VelmoraViewColumns (
    ViewName citext,
    ColumnName citext,
    TypeName TEXT,
    PRIMARY KEY (ViewName, ColumnName)
);
COMMENT ON TABLE VelmoraViewColumns IS 'VelmoraViewColumns';
COMMENT ON COLUMN VelmoraViewColumns.ViewName IS 'ViewName';
COMMENT ON COLUMN VelmoraViewColumns.ColumnName IS 'ColumnName';
COMMENT ON COLUMN VelmoraViewColumns.TypeName IS 'TypeName';

INSERT INTO VelmoraViewColumns (ViewName, ColumnName, TypeName) VALUES
    ('ProjectList', 'CompanyName', 'TEXT'),
    ('ProjectList', 'ManagerName', 'TEXT'),
    ('PersonList', 'CompanyName', 'TEXT'),
    ('CompanyList', 'CurrBalance', 'REAL'),
    ('MaterialList', 'CompanyName', 'TEXT'),
    ('MonAccountList', 'CompanyName', 'TEXT'),
    ('MonAccountList', 'OnHand', 'REAL'),
    ('MonAccountList', 'PersonName', 'TEXT'),
    ('DocumentList', 'PersonFromN', 'TEXT'),
    ('DocumentList', 'CompanyFromN', 'TEXT'),
    ('DocumentList', 'PersonToN', 'TEXT'),
    ('DocumentList', 'CompanyToN', 'TEXT'),
    ('UserList', 'PersonName', 'TEXT'),
    ('TaskInfo', 'EstimateJob', 'REAL'),
    ('TaskInfo', 'ActualJob', 'REAL'),
    ('TaskInfo', 'EstimateMat', 'REAL'),
    ('TaskInfo', 'ActualMat', 'REAL'),
    ('TaskInfo', 'EstimateExpenses', 'REAL'),
    ('TaskInfo', 'ActualExpenses', 'REAL'),
    ('TaskInfo', 'EstimateMoney', 'REAL'),
    ('TaskInfo', 'ActualMoney', 'REAL'),
    ('ProjectInfo', 'EstimateJob', 'REAL'),
    ('ProjectInfo', 'ActualJob', 'REAL'),
    ('ProjectInfo', 'EstimateMat', 'REAL'),
    ('ProjectInfo', 'ActualMat', 'REAL'),
    ('ProjectInfo', 'EstimateExpenses', 'REAL'),
    ('ProjectInfo', 'ActualExpenses', 'REAL'),
    ('JobSumTask', 'TaskName', 'TEXT'),
    ('JobSumTask', 'PersonName', 'TEXT'),
    ('JobSumTask', 'Estimate', 'REAL'),
    ('JobSumTask', 'Actual', 'REAL'),
    ('JobSumTask', 'AvEstRate', 'REAL'),
    ('JobSumTask', 'AvActRate', 'REAL'),
    ('MatActionSumTask', 'TaskName', 'TEXT'),
    ('MatActionSumTask', 'Estimate', 'REAL'),
    ('MatActionSumTask', 'Actual', 'REAL'),
    ('MatActionSumTask', 'AvEstPrice', 'REAL'),
    ('MatActionSumTask', 'AvActPrice', 'REAL'),
    ('JobProject', 'PersonName', 'TEXT'),
    ('JobProject', 'Estimate', 'REAL'),
    ('JobProject', 'Actual', 'REAL'),
    ('JobProject', 'AvEstRate', 'REAL'),
    ('JobProject', 'AvActRate', 'REAL'),
    ('PlanMaterial', 'Estimate', 'REAL'),
    ('PlanMaterial', 'Actual', 'REAL'),
    ('PlanMaterial', 'AvEstPrice', 'REAL'),
    ('PlanMaterial', 'AvActPrice', 'REAL'),
    ('MoneyCompProject', 'FullName', 'TEXT'),
    ('MoneyCompProject', 'Estimate', 'REAL'),
    ('MoneyCompProject', 'Actual', 'REAL'),
    ('MoneyCompProject', 'AvgEstCurrRate', 'REAL'),
    ('MoneyCompProject', 'AvgCurrRate', 'REAL'),
    ('MoneyPersProject', 'FullName', 'TEXT'),
    ('MoneyPersProject', 'Estimate', 'REAL'),
    ('MoneyPersProject', 'Actual', 'REAL'),
    ('MoneyPersProject', 'AvgEstCurrRate', 'REAL'),
    ('MoneyPersProject', 'AvgCurrRate', 'REAL'),
    ('MaterialOnHand', 'SumQuantity', 'REAL'),
    ('MonAccountOnHand', 'SumofAmount', 'REAL'),
    ('PersonUsage', 'PersonName', 'TEXT'),
    ('PersonUsage', 'TaskName', 'TEXT'),
    ('PersonUsage', 'Estimate', 'REAL'),
    ('PersonUsage', 'Actual', 'REAL'),
    ('MoneyActionList', 'CompanyName', 'TEXT'),
    ('MoneyActionList', 'PersonName', 'TEXT'),
    ('ProjTaskName', 'TaskName', 'TEXT'),
    ('MoneyTaskCompany', 'CompanyName', 'TEXT'),
    ('MoneyTaskCompany', 'TaskName', 'TEXT'),
    ('MoneyTaskPerson', 'PersonName', 'TEXT'),
    ('MoneyPerson', 'TaskName', 'TEXT'),
    ('MaterialCompany', 'CompanyName', 'TEXT'),
    ('MonActionCompany', 'CompanyName', 'TEXT'),
    ('MonActionCompany', 'TaskName', 'TEXT'),
    ('MonActionPerson', 'PersonName', 'TEXT'),
    ('MonActionPerson', 'TaskName', 'TEXT'),
    ('DocumentAssignList', 'PersonName', 'TEXT'),
    ('PersonCompanyList', 'PersonName', 'TEXT'),
    ('CalendarRepr', 'Initiator', 'TEXT'),
    ('CalendarRepr', 'SDate', 'DATE'),
    ('CalendarRepr', 'STime', 'TEXT'),
    ('CalendarRem', 'SDate', 'DATE'),
    ('CalendarRem', 'STime', 'TEXT'),
    ('calparticipantlist', 'PersonName', 'TEXT');

-- Stored totals kept true for every writer, so that lists show and sort them without summing:
-- Task.EstimateCost and Task.ActualCost are the task's expenses as TaskInfo computes them (the
-- same expressions), Material.OnHand is the sum of the material's Quantity.
--
-- The detail tables only touch the rows whose totals they affect ("SET x = x" fires the UPDATE OF
-- trigger); the Task and Material triggers recompute a total that differs from its sums, so a
-- writer that stores other figures on the row itself is corrected at once too. The WHEN clauses
-- also end the chain when recursive triggers are switched on.

CREATE FUNCTION Task_ai() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE Task SET EstimateCost = EstimateCost WHERE PKey = new.PKey;
    RETURN NULL;
END $$;
CREATE TRIGGER Task_ai AFTER INSERT ON Task FOR EACH ROW EXECUTE FUNCTION Task_ai();

CREATE FUNCTION Task_au_totals() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF new.EstimateCost IS DISTINCT FROM (SELECT total(j.EstJobHours * j.EstRate) FROM PersonJob j WHERE j.TaskKey = new.PKey)
         + (SELECT 0 - total(a.EstQuantity * a.EstPrice) FROM MaterialAction a
            WHERE a.TaskKey = new.PKey)
         + (SELECT 0 - total(x.EstAmount * x.EstCurrRate) FROM MonAccountAction x
            WHERE x.TaskKey = new.PKey AND x.EstAmount < 0)
  OR new.ActualCost IS DISTINCT FROM (SELECT total(j.JobHours * j.ActRate) FROM PersonJob j WHERE j.TaskKey = new.PKey)
         + (SELECT 0 - total(a.Quantity * a.Price) FROM MaterialAction a
            WHERE a.TaskKey = new.PKey)
         + (SELECT 0 - total(x.Amount * x.CurrRate) FROM MonAccountAction x
            WHERE x.TaskKey = new.PKey AND x.Amount < 0) THEN
    UPDATE Task SET
        EstimateCost =
            (SELECT total(j.EstJobHours * j.EstRate) FROM PersonJob j WHERE j.TaskKey = new.PKey)
            + (SELECT 0 - total(a.EstQuantity * a.EstPrice) FROM MaterialAction a
               WHERE a.TaskKey = new.PKey)
            + (SELECT 0 - total(x.EstAmount * x.EstCurrRate) FROM MonAccountAction x
               WHERE x.TaskKey = new.PKey AND x.EstAmount < 0),
        ActualCost =
            (SELECT total(j.JobHours * j.ActRate) FROM PersonJob j WHERE j.TaskKey = new.PKey)
            + (SELECT 0 - total(a.Quantity * a.Price) FROM MaterialAction a
               WHERE a.TaskKey = new.PKey)
            + (SELECT 0 - total(x.Amount * x.CurrRate) FROM MonAccountAction x
               WHERE x.TaskKey = new.PKey AND x.Amount < 0)
    WHERE PKey = new.PKey;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER Task_au_totals AFTER UPDATE OF EstimateCost, ActualCost ON Task FOR EACH ROW EXECUTE FUNCTION Task_au_totals();

CREATE FUNCTION Material_ai() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE Material SET OnHand = OnHand WHERE PKey = new.PKey;
    RETURN NULL;
END $$;
CREATE TRIGGER Material_ai AFTER INSERT ON Material FOR EACH ROW EXECUTE FUNCTION Material_ai();

CREATE FUNCTION Material_au_onhand() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF new.OnHand IS DISTINCT FROM (SELECT total(a.Quantity) FROM MaterialAction a WHERE a.MaterialKey = new.PKey) THEN
    UPDATE Material
    SET OnHand = (SELECT total(a.Quantity) FROM MaterialAction a WHERE a.MaterialKey = new.PKey)
    WHERE PKey = new.PKey;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER Material_au_onhand AFTER UPDATE OF OnHand ON Material FOR EACH ROW EXECUTE FUNCTION Material_au_onhand();

CREATE FUNCTION PersonJob_ai() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF new.TaskKey > 0 THEN
    UPDATE Task SET EstimateCost = EstimateCost WHERE PKey = new.TaskKey;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER PersonJob_ai AFTER INSERT ON PersonJob FOR EACH ROW EXECUTE FUNCTION PersonJob_ai();

CREATE FUNCTION PersonJob_ad() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF old.TaskKey > 0 THEN
    UPDATE Task SET EstimateCost = EstimateCost WHERE PKey = old.TaskKey;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER PersonJob_ad AFTER DELETE ON PersonJob FOR EACH ROW EXECUTE FUNCTION PersonJob_ad();

CREATE FUNCTION PersonJob_au() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE Task SET EstimateCost = EstimateCost WHERE PKey IN (old.TaskKey, new.TaskKey);
    RETURN NULL;
END $$;
CREATE TRIGGER PersonJob_au AFTER UPDATE OF TaskKey, EstJobHours, EstRate, JobHours, ActRate ON PersonJob FOR EACH ROW EXECUTE FUNCTION PersonJob_au();

CREATE FUNCTION MaterialAction_ai() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE Task SET EstimateCost = EstimateCost WHERE PKey = new.TaskKey AND new.TaskKey > 0;
    UPDATE Material SET OnHand = OnHand WHERE PKey = new.MaterialKey;
    RETURN NULL;
END $$;
CREATE TRIGGER MaterialAction_ai AFTER INSERT ON MaterialAction FOR EACH ROW EXECUTE FUNCTION MaterialAction_ai();

CREATE FUNCTION MaterialAction_ad() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE Task SET EstimateCost = EstimateCost WHERE PKey = old.TaskKey AND old.TaskKey > 0;
    UPDATE Material SET OnHand = OnHand WHERE PKey = old.MaterialKey;
    RETURN NULL;
END $$;
CREATE TRIGGER MaterialAction_ad AFTER DELETE ON MaterialAction FOR EACH ROW EXECUTE FUNCTION MaterialAction_ad();

CREATE FUNCTION MaterialAction_au() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE Task SET EstimateCost = EstimateCost
    WHERE PKey IN (old.TaskKey, new.TaskKey) AND PKey > 0;
    UPDATE Material SET OnHand = OnHand WHERE PKey IN (old.MaterialKey, new.MaterialKey);
    RETURN NULL;
END $$;
CREATE TRIGGER MaterialAction_au AFTER UPDATE OF MaterialKey, TaskKey, EstQuantity, EstPrice, Quantity, Price ON MaterialAction FOR EACH ROW EXECUTE FUNCTION MaterialAction_au();

CREATE FUNCTION MonAccountAction_ai() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF new.TaskKey > 0 THEN
    UPDATE Task SET EstimateCost = EstimateCost WHERE PKey = new.TaskKey;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER MonAccountAction_ai AFTER INSERT ON MonAccountAction FOR EACH ROW EXECUTE FUNCTION MonAccountAction_ai();

CREATE FUNCTION MonAccountAction_ad() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF old.TaskKey > 0 THEN
    UPDATE Task SET EstimateCost = EstimateCost WHERE PKey = old.TaskKey;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER MonAccountAction_ad AFTER DELETE ON MonAccountAction FOR EACH ROW EXECUTE FUNCTION MonAccountAction_ad();

CREATE FUNCTION MonAccountAction_au() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE Task SET EstimateCost = EstimateCost WHERE PKey IN (old.TaskKey, new.TaskKey);
    RETURN NULL;
END $$;
CREATE TRIGGER MonAccountAction_au AFTER UPDATE OF TaskKey, EstAmount, Amount, EstCurrRate, CurrRate ON MonAccountAction FOR EACH ROW EXECUTE FUNCTION MonAccountAction_au();

-- The rows the program relies on: status 1 is what new projects, tasks and documents get; reply
-- status 2 marks a document that awaits a reply (the calendar's plan of the day lists those);
-- predecessor types 1 to 4 are the four kinds of task link.
INSERT INTO Statusn (pKey, StatusDesc) VALUES
    (1, 'New'),
    (2, 'In progress'),
    (3, 'On hold'),
    (4, 'Completed'),
    (5, 'Cancelled');

INSERT INTO StatusRepl (pKey, ReplDesc) VALUES
    (1, 'No reply needed'),
    (2, 'Reply needed'),
    (3, 'Replied');

INSERT INTO Priority (pKey, PriorityDesc) VALUES
    (1, 'Low'),
    (2, 'Normal'),
    (3, 'High'),
    (4, 'Urgent');

INSERT INTO PredType (pKey, PreTypeDescr) VALUES
    (1, 'Finish to start'),
    (2, 'Start to start'),
    (3, 'Finish to finish'),
    (4, 'Start to finish');

INSERT INTO Department (PKey, DepartmentDesc, Parent, Ierarch) VALUES
    (1, 'Management', 0, ''),
    (2, 'Sales', 0, ''),
    (3, 'Purchasing', 0, ''),
    (4, 'Production', 0, ''),
    (5, 'Engineering', 0, ''),
    (6, 'Accounting', 0, '');

-- The administrator of a first start. The empty password is replaced by a salted hash at the
-- first login; the person is the one the calendar and the reminders show for this user.
INSERT INTO Person (PKey, FirstName, LastName, Fullname) VALUES
    (1, 'Admin', 'Administrator', 'Admin Administrator');

INSERT INTO users (PKey, UserName, UPassword, PersonKey, Status,
                   ProjectShow, ProjectEdit, ProjectNew, TaskShow, TaskShowOnly, TaskEdit, TaskNew,
                   CompanyShow, CompanyEdit, CompanyNew, PersonShow, PersonEdit, PersonNew,
                   MaterialShow, MaterialEdit, MaterialNew, AccountShow, AccountEdit, AccountNew,
                   DocumentShow, DocumentShowOnly, DocumentEdit, DocumentNew)
VALUES (1, 'admin', '', 1, 0,
        1, 1, 1, 1, 0, 1, 1,
        1, 1, 1, 1, 1, 1,
        1, 1, 1, 1, 1, 1,
        1, 0, 1, 1);

SELECT setval(pg_get_serial_sequence('project', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM project;
SELECT setval(pg_get_serial_sequence('task', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM task;
SELECT setval(pg_get_serial_sequence('predecessor', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM predecessor;
SELECT setval(pg_get_serial_sequence('personjob', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM personjob;
SELECT setval(pg_get_serial_sequence('materialaction', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM materialaction;
SELECT setval(pg_get_serial_sequence('monaccountaction', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM monaccountaction;
SELECT setval(pg_get_serial_sequence('person', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM person;
SELECT setval(pg_get_serial_sequence('company', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM company;
SELECT setval(pg_get_serial_sequence('material', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM material;
SELECT setval(pg_get_serial_sequence('monaccount', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM monaccount;
SELECT setval(pg_get_serial_sequence('document', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM document;
SELECT setval(pg_get_serial_sequence('documentfiles', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM documentfiles;
SELECT setval(pg_get_serial_sequence('documentassign', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM documentassign;
SELECT setval(pg_get_serial_sequence('marketing', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM marketing;
SELECT setval(pg_get_serial_sequence('calendar', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM calendar;
SELECT setval(pg_get_serial_sequence('calparticipant', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM calparticipant;
SELECT setval(pg_get_serial_sequence('users', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM users;
SELECT setval(pg_get_serial_sequence('projectgroup', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM projectgroup;
SELECT setval(pg_get_serial_sequence('projectabc', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM projectabc;
SELECT setval(pg_get_serial_sequence('projecttype', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM projecttype;
SELECT setval(pg_get_serial_sequence('taskgroup', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM taskgroup;
SELECT setval(pg_get_serial_sequence('taskabc', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM taskabc;
SELECT setval(pg_get_serial_sequence('tasktype', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM tasktype;
SELECT setval(pg_get_serial_sequence('persongroup', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM persongroup;
SELECT setval(pg_get_serial_sequence('personabc', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM personabc;
SELECT setval(pg_get_serial_sequence('persontype', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM persontype;
SELECT setval(pg_get_serial_sequence('companygroup', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM companygroup;
SELECT setval(pg_get_serial_sequence('companyabc', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM companyabc;
SELECT setval(pg_get_serial_sequence('companytype', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM companytype;
SELECT setval(pg_get_serial_sequence('materialgroup', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM materialgroup;
SELECT setval(pg_get_serial_sequence('materialabc', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM materialabc;
SELECT setval(pg_get_serial_sequence('materialtype', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM materialtype;
SELECT setval(pg_get_serial_sequence('monaccountgroup', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM monaccountgroup;
SELECT setval(pg_get_serial_sequence('monaccountabc', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM monaccountabc;
SELECT setval(pg_get_serial_sequence('monaccounttype', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM monaccounttype;
SELECT setval(pg_get_serial_sequence('documentgroup', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM documentgroup;
SELECT setval(pg_get_serial_sequence('documentabc', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM documentabc;
SELECT setval(pg_get_serial_sequence('documenttype', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM documenttype;
SELECT setval(pg_get_serial_sequence('usersgroup', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM usersgroup;
SELECT setval(pg_get_serial_sequence('usersabc', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM usersabc;
SELECT setval(pg_get_serial_sequence('userstype', 'groupid'), coalesce(max(groupid), 0) + 1, false) FROM userstype;
SELECT setval(pg_get_serial_sequence('statusn', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM statusn;
SELECT setval(pg_get_serial_sequence('statusrepl', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM statusrepl;
SELECT setval(pg_get_serial_sequence('priority', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM priority;
SELECT setval(pg_get_serial_sequence('predtype', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM predtype;
SELECT setval(pg_get_serial_sequence('department', 'pkey'), coalesce(max(pkey), 0) + 1, false) FROM department;

CREATE OR REPLACE FUNCTION velmora_database(OUT application_id integer, OUT schema_version integer) LANGUAGE sql IMMUTABLE AS $$ SELECT 1447841106, 2 $$;
INSERT INTO CalParticipant (PKey, CalendarKey, PersonKey, Notes, Remind, RemDate, UserRecord, TimeRecord) VALUES (1, 1, 1, 'CalParticipant Notes 1', 1, 45001.25, 1, 45001.25) ON CONFLICT DO NOTHING;
INSERT INTO CalParticipant (PKey, CalendarKey, PersonKey, Notes, Remind, RemDate, UserRecord, TimeRecord) VALUES (2, 2, 2, 'CalParticipant Notes 2', 2, 45002.25, 2, 45002.25) ON CONFLICT DO NOTHING;
INSERT INTO CalParticipant (PKey, CalendarKey, PersonKey, Notes, Remind, RemDate, UserRecord, TimeRecord) VALUES (3, 3, 3, 'CalParticipant Notes 3', 3, 45003.25, 3, 45003.25) ON CONFLICT DO NOTHING;
INSERT INTO Calendar (PKey, ESubject, ELocation, StartDate, FinishDate, Initiator, Status, Priority, Remind, RemPeriod, RemUnit, RemDate, Notes, UserRecord, TimeRecord) VALUES (1, 'Calendar ESubject 1', 'Calendar ELocation 1', 45001.25, 45001.25, 1, 1, 1, 1, 45001.25, 1, 45001.25, 'Calendar Notes 1', 1, 45001.25) ON CONFLICT DO NOTHING;
INSERT INTO Calendar (PKey, ESubject, ELocation, StartDate, FinishDate, Initiator, Status, Priority, Remind, RemPeriod, RemUnit, RemDate, Notes, UserRecord, TimeRecord) VALUES (2, 'Calendar ESubject 2', 'Calendar ELocation 2', 45002.25, 45002.25, 2, 2, 2, 2, 45002.25, 2, 45002.25, 'Calendar Notes 2', 2, 45002.25) ON CONFLICT DO NOTHING;
INSERT INTO Calendar (PKey, ESubject, ELocation, StartDate, FinishDate, Initiator, Status, Priority, Remind, RemPeriod, RemUnit, RemDate, Notes, UserRecord, TimeRecord) VALUES (3, 'Calendar ESubject 3', 'Calendar ELocation 3', 45003.25, 45003.25, 3, 3, 3, 3, 45003.25, 3, 45003.25, 'Calendar Notes 3', 3, 45003.25) ON CONFLICT DO NOTHING;
INSERT INTO Company (PKey, CompanyName, Fullname, Parent, Contact, AltContact, ContactKey, AltContactKey, Phone1, Phone2, Fax, Email, Webpage, BillingAddress1, BillingAddress2, BillingAddress3, BillingAddress4, BillingCity, BillingState, BillingPostalCode, BillingCountry, ShippAddress1, ShippAddress2, ShippAddress3, ShippAddress4, ShippCity, ShippState, ShippPostalCode, ShippCountry, AccountNumber, Bank, CreditLimit, PaymentTerm, ResaleNumber, InActive, Comments, Categories, cType, UserRecord, TimeRecord) VALUES (1, 'Company CompanyName 1', 'Company Fullname 1', 1, 'Company Contact 1', 'Company AltContact 1', 1, 1, 'Company Phone1 1', 'Company Phone2 1', 'Company Fax 1', 'Company Email 1', 'Company Webpage 1', 'Company BillingAddress1 1', 'Company BillingAddress2 1', 'Company BillingAddress3 1', 'Company BillingAddress4 1', 'Company BillingCity 1', 'Company BillingState 1', 'Company BillingPostalCode 1', 'Company BillingCountry 1', 'Company ShippAddress1 1', 'Company ShippAddress2 1', 'Company ShippAddress3 1', 'Company ShippAddress4 1', 'Company ShippCity 1', 'Company ShippState 1', 'Company ShippPostalCode 1', 'Company ShippCountry 1', 'Company AccountNumber 1', 'Company Bank 1', 45001.25, 'Company PaymentTerm 1', 'Company ResaleNumber 1', 1, 'Company Comments 1', 1, 1, 1, 45001.25) ON CONFLICT DO NOTHING;
INSERT INTO Company (PKey, CompanyName, Fullname, Parent, Contact, AltContact, ContactKey, AltContactKey, Phone1, Phone2, Fax, Email, Webpage, BillingAddress1, BillingAddress2, BillingAddress3, BillingAddress4, BillingCity, BillingState, BillingPostalCode, BillingCountry, ShippAddress1, ShippAddress2, ShippAddress3, ShippAddress4, ShippCity, ShippState, ShippPostalCode, ShippCountry, AccountNumber, Bank, CreditLimit, PaymentTerm, ResaleNumber, InActive, Comments, Categories, cType, UserRecord, TimeRecord) VALUES (2, 'Company CompanyName 2', 'Company Fullname 2', 2, 'Company Contact 2', 'Company AltContact 2', 2, 2, 'Company Phone1 2', 'Company Phone2 2', 'Company Fax 2', 'Company Email 2', 'Company Webpage 2', 'Company BillingAddress1 2', 'Company BillingAddress2 2', 'Company BillingAddress3 2', 'Company BillingAddress4 2', 'Company BillingCity 2', 'Company BillingState 2', 'Company BillingPostalCode 2', 'Company BillingCountry 2', 'Company ShippAddress1 2', 'Company ShippAddress2 2', 'Company ShippAddress3 2', 'Company ShippAddress4 2', 'Company ShippCity 2', 'Company ShippState 2', 'Company ShippPostalCode 2', 'Company ShippCountry 2', 'Company AccountNumber 2', 'Company Bank 2', 45002.25, 'Company PaymentTerm 2', 'Company ResaleNumber 2', 2, 'Company Comments 2', 2, 2, 2, 45002.25) ON CONFLICT DO NOTHING;
INSERT INTO Company (PKey, CompanyName, Fullname, Parent, Contact, AltContact, ContactKey, AltContactKey, Phone1, Phone2, Fax, Email, Webpage, BillingAddress1, BillingAddress2, BillingAddress3, BillingAddress4, BillingCity, BillingState, BillingPostalCode, BillingCountry, ShippAddress1, ShippAddress2, ShippAddress3, ShippAddress4, ShippCity, ShippState, ShippPostalCode, ShippCountry, AccountNumber, Bank, CreditLimit, PaymentTerm, ResaleNumber, InActive, Comments, Categories, cType, UserRecord, TimeRecord) VALUES (3, 'Company CompanyName 3', 'Company Fullname 3', 3, 'Company Contact 3', 'Company AltContact 3', 3, 3, 'Company Phone1 3', 'Company Phone2 3', 'Company Fax 3', 'Company Email 3', 'Company Webpage 3', 'Company BillingAddress1 3', 'Company BillingAddress2 3', 'Company BillingAddress3 3', 'Company BillingAddress4 3', 'Company BillingCity 3', 'Company BillingState 3', 'Company BillingPostalCode 3', 'Company BillingCountry 3', 'Company ShippAddress1 3', 'Company ShippAddress2 3', 'Company ShippAddress3 3', 'Company ShippAddress4 3', 'Company ShippCity 3', 'Company ShippState 3', 'Company ShippPostalCode 3', 'Company ShippCountry 3', 'Company AccountNumber 3', 'Company Bank 3', 45003.25, 'Company PaymentTerm 3', 'Company ResaleNumber 3', 3, 'Company Comments 3', 3, 3, 3, 45003.25) ON CONFLICT DO NOTHING;
INSERT INTO CompanyABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'CompanyABC GroupName 1', 1, 1, 'CompanyABC Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO CompanyABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'CompanyABC GroupName 2', 2, 2, 'CompanyABC Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO CompanyABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'CompanyABC GroupName 3', 3, 3, 'CompanyABC Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO CompanyGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'CompanyGroup GroupName 1', 1, 1, 'CompanyGroup Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO CompanyGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'CompanyGroup GroupName 2', 2, 2, 'CompanyGroup Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO CompanyGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'CompanyGroup GroupName 3', 3, 3, 'CompanyGroup Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO CompanyType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'CompanyType GroupName 1', 1, 1, 'CompanyType Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO CompanyType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'CompanyType GroupName 2', 2, 2, 'CompanyType Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO CompanyType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'CompanyType GroupName 3', 3, 3, 'CompanyType Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO Department (PKey, DepartmentDesc, Parent, Ierarch) VALUES (1, 'Management', 0, '') ON CONFLICT DO NOTHING;
INSERT INTO Department (PKey, DepartmentDesc, Parent, Ierarch) VALUES (2, 'Sales', 0, '') ON CONFLICT DO NOTHING;
INSERT INTO Department (PKey, DepartmentDesc, Parent, Ierarch) VALUES (3, 'Purchasing', 0, '') ON CONFLICT DO NOTHING;
INSERT INTO Department (PKey, DepartmentDesc, Parent, Ierarch) VALUES (4, 'Production', 0, '') ON CONFLICT DO NOTHING;
INSERT INTO Department (PKey, DepartmentDesc, Parent, Ierarch) VALUES (5, 'Engineering', 0, '') ON CONFLICT DO NOTHING;
INSERT INTO Department (PKey, DepartmentDesc, Parent, Ierarch) VALUES (6, 'Accounting', 0, '') ON CONFLICT DO NOTHING;
INSERT INTO Department (PKey, DepartmentDesc, Parent, Ierarch) VALUES (7, 'Department DepartmentDesc 7', 7, 'Department Ierarch 7') ON CONFLICT DO NOTHING;
INSERT INTO Document (PKey, DocumentName, subject, DateCreate, DateRec, DateRepl, PersonFrom, PersonTo, CompanyFrom, CompanyTo, EmailFrom, EmailTo, EmailReplyTo, MessageID, Attachments, ParentD, ProjectKey, TaskKey, Status, Replied, Priority, TypeMatOp, TypeMonOp, Notes, Categories, cType, UserRecord, TimeRecord) VALUES (1, 'Document DocumentName 1', 'Document subject 1', 45001.25, 45001.25, 45001.25, 1, 1, 1, 1, 'Document EmailFrom 1', 'Document EmailTo 1', 'Document EmailReplyTo 1', 'Document MessageID 1', 'Document Attachments 1', 1, 1, 1, 1, 1, 1, 1, 1, 'Document Notes 1', 1, 1, 1, 45001.25) ON CONFLICT DO NOTHING;
INSERT INTO Document (PKey, DocumentName, subject, DateCreate, DateRec, DateRepl, PersonFrom, PersonTo, CompanyFrom, CompanyTo, EmailFrom, EmailTo, EmailReplyTo, MessageID, Attachments, ParentD, ProjectKey, TaskKey, Status, Replied, Priority, TypeMatOp, TypeMonOp, Notes, Categories, cType, UserRecord, TimeRecord) VALUES (2, 'Document DocumentName 2', 'Document subject 2', 45002.25, 45002.25, 45002.25, 2, 2, 2, 2, 'Document EmailFrom 2', 'Document EmailTo 2', 'Document EmailReplyTo 2', 'Document MessageID 2', 'Document Attachments 2', 2, 2, 2, 2, 2, 2, 2, 2, 'Document Notes 2', 2, 2, 2, 45002.25) ON CONFLICT DO NOTHING;
INSERT INTO Document (PKey, DocumentName, subject, DateCreate, DateRec, DateRepl, PersonFrom, PersonTo, CompanyFrom, CompanyTo, EmailFrom, EmailTo, EmailReplyTo, MessageID, Attachments, ParentD, ProjectKey, TaskKey, Status, Replied, Priority, TypeMatOp, TypeMonOp, Notes, Categories, cType, UserRecord, TimeRecord) VALUES (3, 'Document DocumentName 3', 'Document subject 3', 45003.25, 45003.25, 45003.25, 3, 3, 3, 3, 'Document EmailFrom 3', 'Document EmailTo 3', 'Document EmailReplyTo 3', 'Document MessageID 3', 'Document Attachments 3', 3, 3, 3, 3, 3, 3, 3, 3, 'Document Notes 3', 3, 3, 3, 45003.25) ON CONFLICT DO NOTHING;
INSERT INTO DocumentABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'DocumentABC GroupName 1', 1, 1, 'DocumentABC Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO DocumentABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'DocumentABC GroupName 2', 2, 2, 'DocumentABC Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO DocumentABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'DocumentABC GroupName 3', 3, 3, 'DocumentABC Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO DocumentAssign (PKey, DocumentKey, PersonKey, DateAssign, DateEnd, Resolution, Notes, Status) VALUES (1, 1, 1, 45001.25, 45001.25, 'DocumentAssign Resolution 1', 'DocumentAssign Notes 1', 1) ON CONFLICT DO NOTHING;
INSERT INTO DocumentAssign (PKey, DocumentKey, PersonKey, DateAssign, DateEnd, Resolution, Notes, Status) VALUES (2, 2, 2, 45002.25, 45002.25, 'DocumentAssign Resolution 2', 'DocumentAssign Notes 2', 2) ON CONFLICT DO NOTHING;
INSERT INTO DocumentAssign (PKey, DocumentKey, PersonKey, DateAssign, DateEnd, Resolution, Notes, Status) VALUES (3, 3, 3, 45003.25, 45003.25, 'DocumentAssign Resolution 3', 'DocumentAssign Notes 3', 3) ON CONFLICT DO NOTHING;
INSERT INTO DocumentFiles (PKey, DocumentKey, FileLocation, Notes) VALUES (1, 1, 'DocumentFiles FileLocation 1', 'DocumentFiles Notes 1') ON CONFLICT DO NOTHING;
INSERT INTO DocumentFiles (PKey, DocumentKey, FileLocation, Notes) VALUES (2, 2, 'DocumentFiles FileLocation 2', 'DocumentFiles Notes 2') ON CONFLICT DO NOTHING;
INSERT INTO DocumentFiles (PKey, DocumentKey, FileLocation, Notes) VALUES (3, 3, 'DocumentFiles FileLocation 3', 'DocumentFiles Notes 3') ON CONFLICT DO NOTHING;
INSERT INTO DocumentGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'DocumentGroup GroupName 1', 1, 1, 'DocumentGroup Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO DocumentGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'DocumentGroup GroupName 2', 2, 2, 'DocumentGroup Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO DocumentGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'DocumentGroup GroupName 3', 3, 3, 'DocumentGroup Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO DocumentType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'DocumentType GroupName 1', 1, 1, 'DocumentType Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO DocumentType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'DocumentType GroupName 2', 2, 2, 'DocumentType Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO DocumentType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'DocumentType GroupName 3', 3, 3, 'DocumentType Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO Marketing (PKey, PersonKey, DocumentKey, DateSent, SendType, Notes, UserRecord, TimeRecord) VALUES (1, 1, 1, 45001.25, 'Marketing SendType 1', 'Marketing Notes 1', 1, 45001.25) ON CONFLICT DO NOTHING;
INSERT INTO Marketing (PKey, PersonKey, DocumentKey, DateSent, SendType, Notes, UserRecord, TimeRecord) VALUES (2, 2, 2, 45002.25, 'Marketing SendType 2', 'Marketing Notes 2', 2, 45002.25) ON CONFLICT DO NOTHING;
INSERT INTO Marketing (PKey, PersonKey, DocumentKey, DateSent, SendType, Notes, UserRecord, TimeRecord) VALUES (3, 3, 3, 45003.25, 'Marketing SendType 3', 'Marketing Notes 3', 3, 45003.25) ON CONFLICT DO NOTHING;
INSERT INTO Material (PKey, MaterialName, MaterialID, MaterialLabel, BarCode, MUnit, Cost, SalesPrice, Vendor, OnHand, Notes, Categories, cType, UserRecord, TimeRecord) VALUES (1, 'Material MaterialName 1', 'Material MaterialID 1', 'Material MaterialLabel 1', 'Material BarCode 1', 'Material MUnit 1', 45001.25, 45001.25, 1, 45001.25, 'Material Notes 1', 1, 1, 1, 45001.25) ON CONFLICT DO NOTHING;
INSERT INTO Material (PKey, MaterialName, MaterialID, MaterialLabel, BarCode, MUnit, Cost, SalesPrice, Vendor, OnHand, Notes, Categories, cType, UserRecord, TimeRecord) VALUES (2, 'Material MaterialName 2', 'Material MaterialID 2', 'Material MaterialLabel 2', 'Material BarCode 2', 'Material MUnit 2', 45002.25, 45002.25, 2, 45002.25, 'Material Notes 2', 2, 2, 2, 45002.25) ON CONFLICT DO NOTHING;
INSERT INTO Material (PKey, MaterialName, MaterialID, MaterialLabel, BarCode, MUnit, Cost, SalesPrice, Vendor, OnHand, Notes, Categories, cType, UserRecord, TimeRecord) VALUES (3, 'Material MaterialName 3', 'Material MaterialID 3', 'Material MaterialLabel 3', 'Material BarCode 3', 'Material MUnit 3', 45003.25, 45003.25, 3, 45003.25, 'Material Notes 3', 3, 3, 3, 45003.25) ON CONFLICT DO NOTHING;
INSERT INTO MaterialABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'MaterialABC GroupName 1', 1, 1, 'MaterialABC Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO MaterialABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'MaterialABC GroupName 2', 2, 2, 'MaterialABC Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO MaterialABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'MaterialABC GroupName 3', 3, 3, 'MaterialABC Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO MaterialAction (PKey, MaterialKey, TaskKey, Company, DocumentKey, DateAct, EstQuantity, EstPrice, Quantity, Price, UserRecord, TimeRecord) VALUES (1, 1, 1, 1, 1, 45001.25, 45001.25, 45001.25, 45001.25, 45001.25, 1, 45001.25) ON CONFLICT DO NOTHING;
INSERT INTO MaterialAction (PKey, MaterialKey, TaskKey, Company, DocumentKey, DateAct, EstQuantity, EstPrice, Quantity, Price, UserRecord, TimeRecord) VALUES (2, 2, 2, 2, 2, 45002.25, 45002.25, 45002.25, 45002.25, 45002.25, 2, 45002.25) ON CONFLICT DO NOTHING;
INSERT INTO MaterialAction (PKey, MaterialKey, TaskKey, Company, DocumentKey, DateAct, EstQuantity, EstPrice, Quantity, Price, UserRecord, TimeRecord) VALUES (3, 3, 3, 3, 3, 45003.25, 45003.25, 45003.25, 45003.25, 45003.25, 3, 45003.25) ON CONFLICT DO NOTHING;
INSERT INTO MaterialGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'MaterialGroup GroupName 1', 1, 1, 'MaterialGroup Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO MaterialGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'MaterialGroup GroupName 2', 2, 2, 'MaterialGroup Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO MaterialGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'MaterialGroup GroupName 3', 3, 3, 'MaterialGroup Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO MaterialType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'MaterialType GroupName 1', 1, 1, 'MaterialType Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO MaterialType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'MaterialType GroupName 2', 2, 2, 'MaterialType Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO MaterialType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'MaterialType GroupName 3', 3, 3, 'MaterialType Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO MonAccount (PKey, AccountName, CurrencyName, AccountNumber, Swift, BankName, BankAddress, BankAddress2, BankAddress3, BankAddress4, BankCity, BankState, BankCountry, BankPostalCode, BankPhone, BankEmail, BankWeb, CompanyKey, PersonKey, Notes, Categories, cType, UserRecord, TimeRecord) VALUES (1, 'MonAccount AccountName 1', 'MonAccount CurrencyName 1', 'MonAccount AccountNumber 1', 'MonAccount Swift 1', 'MonAccount BankName 1', 'MonAccount BankAddress 1', 'MonAccount BankAddress2 1', 'MonAccount BankAddress3 1', 'MonAccount BankAddress4 1', 'MonAccount BankCity 1', 'MonAccount BankState 1', 'MonAccount BankCountry 1', 'MonAccount BankPostalCode 1', 'MonAccount BankPhone 1', 'MonAccount BankEmail 1', 'MonAccount BankWeb 1', 1, 1, 'MonAccount Notes 1', 1, 1, 1, 45001.25) ON CONFLICT DO NOTHING;
INSERT INTO MonAccount (PKey, AccountName, CurrencyName, AccountNumber, Swift, BankName, BankAddress, BankAddress2, BankAddress3, BankAddress4, BankCity, BankState, BankCountry, BankPostalCode, BankPhone, BankEmail, BankWeb, CompanyKey, PersonKey, Notes, Categories, cType, UserRecord, TimeRecord) VALUES (2, 'MonAccount AccountName 2', 'MonAccount CurrencyName 2', 'MonAccount AccountNumber 2', 'MonAccount Swift 2', 'MonAccount BankName 2', 'MonAccount BankAddress 2', 'MonAccount BankAddress2 2', 'MonAccount BankAddress3 2', 'MonAccount BankAddress4 2', 'MonAccount BankCity 2', 'MonAccount BankState 2', 'MonAccount BankCountry 2', 'MonAccount BankPostalCode 2', 'MonAccount BankPhone 2', 'MonAccount BankEmail 2', 'MonAccount BankWeb 2', 2, 2, 'MonAccount Notes 2', 2, 2, 2, 45002.25) ON CONFLICT DO NOTHING;
INSERT INTO MonAccount (PKey, AccountName, CurrencyName, AccountNumber, Swift, BankName, BankAddress, BankAddress2, BankAddress3, BankAddress4, BankCity, BankState, BankCountry, BankPostalCode, BankPhone, BankEmail, BankWeb, CompanyKey, PersonKey, Notes, Categories, cType, UserRecord, TimeRecord) VALUES (3, 'MonAccount AccountName 3', 'MonAccount CurrencyName 3', 'MonAccount AccountNumber 3', 'MonAccount Swift 3', 'MonAccount BankName 3', 'MonAccount BankAddress 3', 'MonAccount BankAddress2 3', 'MonAccount BankAddress3 3', 'MonAccount BankAddress4 3', 'MonAccount BankCity 3', 'MonAccount BankState 3', 'MonAccount BankCountry 3', 'MonAccount BankPostalCode 3', 'MonAccount BankPhone 3', 'MonAccount BankEmail 3', 'MonAccount BankWeb 3', 3, 3, 'MonAccount Notes 3', 3, 3, 3, 45003.25) ON CONFLICT DO NOTHING;
INSERT INTO MonAccountABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'MonAccountABC GroupName 1', 1, 1, 'MonAccountABC Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO MonAccountABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'MonAccountABC GroupName 2', 2, 2, 'MonAccountABC Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO MonAccountABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'MonAccountABC GroupName 3', 3, 3, 'MonAccountABC Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO MonAccountAction (PKey, AccountKey, TaskKey, Person, Company, DocumentKey, DateAct, EstAmount, Amount, EstCurrRate, CurrRate, UserRecord, TimeRecord) VALUES (1, 1, 1, 1, 1, 1, 45001.25, 45001.25, 45001.25, 45001.25, 45001.25, 1, 45001.25) ON CONFLICT DO NOTHING;
INSERT INTO MonAccountAction (PKey, AccountKey, TaskKey, Person, Company, DocumentKey, DateAct, EstAmount, Amount, EstCurrRate, CurrRate, UserRecord, TimeRecord) VALUES (2, 2, 2, 2, 2, 2, 45002.25, 45002.25, 45002.25, 45002.25, 45002.25, 2, 45002.25) ON CONFLICT DO NOTHING;
INSERT INTO MonAccountAction (PKey, AccountKey, TaskKey, Person, Company, DocumentKey, DateAct, EstAmount, Amount, EstCurrRate, CurrRate, UserRecord, TimeRecord) VALUES (3, 3, 3, 3, 3, 3, 45003.25, 45003.25, 45003.25, 45003.25, 45003.25, 3, 45003.25) ON CONFLICT DO NOTHING;
INSERT INTO MonAccountGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'MonAccountGroup GroupName 1', 1, 1, 'MonAccountGroup Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO MonAccountGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'MonAccountGroup GroupName 2', 2, 2, 'MonAccountGroup Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO MonAccountGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'MonAccountGroup GroupName 3', 3, 3, 'MonAccountGroup Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO MonAccountType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'MonAccountType GroupName 1', 1, 1, 'MonAccountType Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO MonAccountType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'MonAccountType GroupName 2', 2, 2, 'MonAccountType Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO MonAccountType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'MonAccountType GroupName 3', 3, 3, 'MonAccountType Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO Person (PKey, Title, FirstName, MiddleName, LastName, Suffix, Fullname, JobTitle, Department, CompanyKey, Company, Street, Street2, Street3, City, State, PostalCode, Country, Phone, Phone2, MobilePhone, Fax, EmailAddress, Webpage, Birthday, HourlyRate, Parent, Notes, Categories, cType, UserRecord, TimeRecord) VALUES (1, NULL, 'Admin', NULL, 'Administrator', NULL, 'Admin Administrator', NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0.0, 0, NULL, 0, 0, 0, NULL) ON CONFLICT DO NOTHING;
INSERT INTO Person (PKey, Title, FirstName, MiddleName, LastName, Suffix, Fullname, JobTitle, Department, CompanyKey, Company, Street, Street2, Street3, City, State, PostalCode, Country, Phone, Phone2, MobilePhone, Fax, EmailAddress, Webpage, Birthday, HourlyRate, Parent, Notes, Categories, cType, UserRecord, TimeRecord) VALUES (2, 'Person Title 2', 'Person FirstName 2', 'Person MiddleName 2', 'Person LastName 2', 'Person Suffix 2', 'Person Fullname 2', 'Person JobTitle 2', 'Person Department 2', 2, 'Person Company 2', 'Person Street 2', 'Person Street2 2', 'Person Street3 2', 'Person City 2', 'Person State 2', 'Person PostalCode 2', 'Person Country 2', 'Person Phone 2', 'Person Phone2 2', 'Person MobilePhone 2', 'Person Fax 2', 'Person EmailAddress 2', 'Person Webpage 2', 45002.25, 45002.25, 2, 'Person Notes 2', 2, 2, 2, 45002.25) ON CONFLICT DO NOTHING;
INSERT INTO Person (PKey, Title, FirstName, MiddleName, LastName, Suffix, Fullname, JobTitle, Department, CompanyKey, Company, Street, Street2, Street3, City, State, PostalCode, Country, Phone, Phone2, MobilePhone, Fax, EmailAddress, Webpage, Birthday, HourlyRate, Parent, Notes, Categories, cType, UserRecord, TimeRecord) VALUES (3, 'Person Title 3', 'Person FirstName 3', 'Person MiddleName 3', 'Person LastName 3', 'Person Suffix 3', 'Person Fullname 3', 'Person JobTitle 3', 'Person Department 3', 3, 'Person Company 3', 'Person Street 3', 'Person Street2 3', 'Person Street3 3', 'Person City 3', 'Person State 3', 'Person PostalCode 3', 'Person Country 3', 'Person Phone 3', 'Person Phone2 3', 'Person MobilePhone 3', 'Person Fax 3', 'Person EmailAddress 3', 'Person Webpage 3', 45003.25, 45003.25, 3, 'Person Notes 3', 3, 3, 3, 45003.25) ON CONFLICT DO NOTHING;
INSERT INTO PersonABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'PersonABC GroupName 1', 1, 1, 'PersonABC Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO PersonABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'PersonABC GroupName 2', 2, 2, 'PersonABC Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO PersonABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'PersonABC GroupName 3', 3, 3, 'PersonABC Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO PersonGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'PersonGroup GroupName 1', 1, 1, 'PersonGroup Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO PersonGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'PersonGroup GroupName 2', 2, 2, 'PersonGroup Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO PersonGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'PersonGroup GroupName 3', 3, 3, 'PersonGroup Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO PersonJob (PKey, TaskKey, PersonKey, DateFrom, DateTo, EstJobHours, EstRate, JobHours, ActRate, Company, UserRecord, TimeRecord) VALUES (1, 1, 1, 45001.25, 45001.25, 45001.25, 45001.25, 45001.25, 45001.25, 1, 1, 45001.25) ON CONFLICT DO NOTHING;
INSERT INTO PersonJob (PKey, TaskKey, PersonKey, DateFrom, DateTo, EstJobHours, EstRate, JobHours, ActRate, Company, UserRecord, TimeRecord) VALUES (2, 2, 2, 45002.25, 45002.25, 45002.25, 45002.25, 45002.25, 45002.25, 2, 2, 45002.25) ON CONFLICT DO NOTHING;
INSERT INTO PersonJob (PKey, TaskKey, PersonKey, DateFrom, DateTo, EstJobHours, EstRate, JobHours, ActRate, Company, UserRecord, TimeRecord) VALUES (3, 3, 3, 45003.25, 45003.25, 45003.25, 45003.25, 45003.25, 45003.25, 3, 3, 45003.25) ON CONFLICT DO NOTHING;
INSERT INTO PersonJob (PKey, TaskKey, PersonKey, DateFrom, DateTo, EstJobHours, EstRate, JobHours, ActRate, Company, UserRecord, TimeRecord) VALUES (4, 1, 1, 45001, 45002, 2.0, 0.0, 1.5, 0.0, 0, 0, NULL) ON CONFLICT DO NOTHING;
INSERT INTO PersonJob (PKey, TaskKey, PersonKey, DateFrom, DateTo, EstJobHours, EstRate, JobHours, ActRate, Company, UserRecord, TimeRecord) VALUES (5, 1, 1, 45001, 45002, 3.0, 0.0, 0.0, 0.0, 0, 0, NULL) ON CONFLICT DO NOTHING;
INSERT INTO PersonJob (PKey, TaskKey, PersonKey, DateFrom, DateTo, EstJobHours, EstRate, JobHours, ActRate, Company, UserRecord, TimeRecord) VALUES (6, 2, 1, 45001, 45002, 4.0, 0.0, 4.0, 0.0, 0, 0, NULL) ON CONFLICT DO NOTHING;
INSERT INTO PersonJob (PKey, TaskKey, PersonKey, DateFrom, DateTo, EstJobHours, EstRate, JobHours, ActRate, Company, UserRecord, TimeRecord) VALUES (7, 1, 2, 45001, 45002, 1.0, 0.0, 1.0, 0.0, 0, 0, NULL) ON CONFLICT DO NOTHING;
INSERT INTO PersonJob (PKey, TaskKey, PersonKey, DateFrom, DateTo, EstJobHours, EstRate, JobHours, ActRate, Company, UserRecord, TimeRecord) VALUES (8, 99, 2, 45001, 45002, 5.0, 0.0, 2.5, 0.0, 0, 0, NULL) ON CONFLICT DO NOTHING;
INSERT INTO PersonType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'PersonType GroupName 1', 1, 1, 'PersonType Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO PersonType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'PersonType GroupName 2', 2, 2, 'PersonType Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO PersonType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'PersonType GroupName 3', 3, 3, 'PersonType Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO PredType (pKey, PreTypeDescr) VALUES (1, 'Finish to start') ON CONFLICT DO NOTHING;
INSERT INTO PredType (pKey, PreTypeDescr) VALUES (2, 'Start to start') ON CONFLICT DO NOTHING;
INSERT INTO PredType (pKey, PreTypeDescr) VALUES (3, 'Finish to finish') ON CONFLICT DO NOTHING;
INSERT INTO PredType (pKey, PreTypeDescr) VALUES (4, 'Start to finish') ON CONFLICT DO NOTHING;
INSERT INTO PredType (pKey, PreTypeDescr) VALUES (5, 'PredType PreTypeDescr 5') ON CONFLICT DO NOTHING;
INSERT INTO Predecessor (PKey, TaskKey, PredTask, PredType, Lag, UserRecord, TimeRecord) VALUES (1, 1, 1, 1, 'Predecessor Lag 1', 1, 45001.25) ON CONFLICT DO NOTHING;
INSERT INTO Predecessor (PKey, TaskKey, PredTask, PredType, Lag, UserRecord, TimeRecord) VALUES (2, 2, 2, 2, 'Predecessor Lag 2', 2, 45002.25) ON CONFLICT DO NOTHING;
INSERT INTO Predecessor (PKey, TaskKey, PredTask, PredType, Lag, UserRecord, TimeRecord) VALUES (3, 3, 3, 3, 'Predecessor Lag 3', 3, 45003.25) ON CONFLICT DO NOTHING;
INSERT INTO Priority (pKey, PriorityDesc) VALUES (1, 'Low') ON CONFLICT DO NOTHING;
INSERT INTO Priority (pKey, PriorityDesc) VALUES (2, 'Normal') ON CONFLICT DO NOTHING;
INSERT INTO Priority (pKey, PriorityDesc) VALUES (3, 'High') ON CONFLICT DO NOTHING;
INSERT INTO Priority (pKey, PriorityDesc) VALUES (4, 'Urgent') ON CONFLICT DO NOTHING;
INSERT INTO Priority (pKey, PriorityDesc) VALUES (5, 'Priority PriorityDesc 5') ON CONFLICT DO NOTHING;
INSERT INTO Project (PKey, ProjectName, PrFullname, Parent, StartDate, DeliveryDate, EstimateCost, Percent, Client, Manager, Status, Priority, Department, Comments, Categories, cType, UserRecord, TimeRecord) VALUES (1, 'Project ProjectName 1', 'Project PrFullname 1', 1, 45001.25, 45001.25, 45001.25, 1, 1, 1, 1, 1, 'Project Department 1', 'Project Comments 1', 1, 1, 1, 45001.25) ON CONFLICT DO NOTHING;
INSERT INTO Project (PKey, ProjectName, PrFullname, Parent, StartDate, DeliveryDate, EstimateCost, Percent, Client, Manager, Status, Priority, Department, Comments, Categories, cType, UserRecord, TimeRecord) VALUES (2, 'Project ProjectName 2', 'Project PrFullname 2', 2, 45002.25, 45002.25, 45002.25, 2, 2, 2, 2, 2, 'Project Department 2', 'Project Comments 2', 2, 2, 2, 45002.25) ON CONFLICT DO NOTHING;
INSERT INTO Project (PKey, ProjectName, PrFullname, Parent, StartDate, DeliveryDate, EstimateCost, Percent, Client, Manager, Status, Priority, Department, Comments, Categories, cType, UserRecord, TimeRecord) VALUES (3, 'Project ProjectName 3', 'Project PrFullname 3', 3, 45003.25, 45003.25, 45003.25, 3, 3, 3, 3, 3, 'Project Department 3', 'Project Comments 3', 3, 3, 3, 45003.25) ON CONFLICT DO NOTHING;
INSERT INTO ProjectABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'ProjectABC GroupName 1', 1, 1, 'ProjectABC Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO ProjectABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'ProjectABC GroupName 2', 2, 2, 'ProjectABC Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO ProjectABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'ProjectABC GroupName 3', 3, 3, 'ProjectABC Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO ProjectGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'ProjectGroup GroupName 1', 1, 1, 'ProjectGroup Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO ProjectGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'ProjectGroup GroupName 2', 2, 2, 'ProjectGroup Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO ProjectGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'ProjectGroup GroupName 3', 3, 3, 'ProjectGroup Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO ProjectType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'ProjectType GroupName 1', 1, 1, 'ProjectType Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO ProjectType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'ProjectType GroupName 2', 2, 2, 'ProjectType Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO ProjectType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'ProjectType GroupName 3', 3, 3, 'ProjectType Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO StatusRepl (pKey, ReplDesc) VALUES (1, 'No reply needed') ON CONFLICT DO NOTHING;
INSERT INTO StatusRepl (pKey, ReplDesc) VALUES (2, 'Reply needed') ON CONFLICT DO NOTHING;
INSERT INTO StatusRepl (pKey, ReplDesc) VALUES (3, 'Replied') ON CONFLICT DO NOTHING;
INSERT INTO StatusRepl (pKey, ReplDesc) VALUES (4, 'StatusRepl ReplDesc 4') ON CONFLICT DO NOTHING;
INSERT INTO Statusn (pKey, StatusDesc) VALUES (1, 'New') ON CONFLICT DO NOTHING;
INSERT INTO Statusn (pKey, StatusDesc) VALUES (2, 'In progress') ON CONFLICT DO NOTHING;
INSERT INTO Statusn (pKey, StatusDesc) VALUES (3, 'On hold') ON CONFLICT DO NOTHING;
INSERT INTO Statusn (pKey, StatusDesc) VALUES (4, 'Completed') ON CONFLICT DO NOTHING;
INSERT INTO Statusn (pKey, StatusDesc) VALUES (5, 'Cancelled') ON CONFLICT DO NOTHING;
INSERT INTO Statusn (pKey, StatusDesc) VALUES (6, 'Statusn StatusDesc 6') ON CONFLICT DO NOTHING;
INSERT INTO Task (PKey, TskName, Project, StartDate, DeliveryDate, Duration, UnitDuration, LabourHours, restDay, PercentComplete, EstimateCost, ActualCost, Manager, Status, Priority, Department, Notes, Categories, cType, UserRecord, TimeRecord) VALUES (1, 'Task TskName 1', 1, 45001.25, 45001.25, 1, 1, 1, 1, 1, 0.0, 0.0, 1, 1, 1, 'Task Department 1', 'Task Notes 1', 1, 1, 1, 45001.25) ON CONFLICT DO NOTHING;
INSERT INTO Task (PKey, TskName, Project, StartDate, DeliveryDate, Duration, UnitDuration, LabourHours, restDay, PercentComplete, EstimateCost, ActualCost, Manager, Status, Priority, Department, Notes, Categories, cType, UserRecord, TimeRecord) VALUES (2, 'Task TskName 2', 2, 45002.25, 45002.25, 2, 2, 2, 2, 2, 0.0, 0.0, 2, 2, 2, 'Task Department 2', 'Task Notes 2', 2, 2, 2, 45002.25) ON CONFLICT DO NOTHING;
INSERT INTO Task (PKey, TskName, Project, StartDate, DeliveryDate, Duration, UnitDuration, LabourHours, restDay, PercentComplete, EstimateCost, ActualCost, Manager, Status, Priority, Department, Notes, Categories, cType, UserRecord, TimeRecord) VALUES (3, 'Task TskName 3', 3, 45003.25, 45003.25, 3, 3, 3, 3, 3, 0.0, 0.0, 3, 3, 3, 'Task Department 3', 'Task Notes 3', 3, 3, 3, 45003.25) ON CONFLICT DO NOTHING;
INSERT INTO TaskABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'TaskABC GroupName 1', 1, 1, 'TaskABC Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO TaskABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'TaskABC GroupName 2', 2, 2, 'TaskABC Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO TaskABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'TaskABC GroupName 3', 3, 3, 'TaskABC Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO TaskGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'TaskGroup GroupName 1', 1, 1, 'TaskGroup Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO TaskGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'TaskGroup GroupName 2', 2, 2, 'TaskGroup Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO TaskGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'TaskGroup GroupName 3', 3, 3, 'TaskGroup Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO TaskType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'TaskType GroupName 1', 1, 1, 'TaskType Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO TaskType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'TaskType GroupName 2', 2, 2, 'TaskType Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO TaskType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'TaskType GroupName 3', 3, 3, 'TaskType Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO UsersABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'UsersABC GroupName 1', 1, 1, 'UsersABC Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO UsersABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'UsersABC GroupName 2', 2, 2, 'UsersABC Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO UsersABC (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'UsersABC GroupName 3', 3, 3, 'UsersABC Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO UsersGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'UsersGroup GroupName 1', 1, 1, 'UsersGroup Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO UsersGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'UsersGroup GroupName 2', 2, 2, 'UsersGroup Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO UsersGroup (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'UsersGroup GroupName 3', 3, 3, 'UsersGroup Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO UsersType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (1, 'UsersType GroupName 1', 1, 1, 'UsersType Ierarch 1', 45001.25, 1) ON CONFLICT DO NOTHING;
INSERT INTO UsersType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (2, 'UsersType GroupName 2', 2, 2, 'UsersType Ierarch 2', 45002.25, 2) ON CONFLICT DO NOTHING;
INSERT INTO UsersType (GroupID, GroupName, Parent, code, Ierarch, TimeRecord, UserRecord) VALUES (3, 'UsersType GroupName 3', 3, 3, 'UsersType Ierarch 3', 45003.25, 3) ON CONFLICT DO NOTHING;
INSERT INTO users (PKey, UserName, UPassword, PersonKey, Status, ProjectShow, ProjectEdit, ProjectNew, TaskShow, TaskShowOnly, TaskEdit, TaskNew, CompanyShow, CompanyEdit, CompanyNew, PersonShow, PersonEdit, PersonNew, MaterialShow, MaterialEdit, MaterialNew, AccountShow, AccountEdit, AccountNew, DocumentShow, DocumentShowOnly, DocumentEdit, DocumentNew, Categories, cType, UserRecord, TimeRecord) VALUES (1, 'admin', '', 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0, NULL) ON CONFLICT DO NOTHING;
INSERT INTO users (PKey, UserName, UPassword, PersonKey, Status, ProjectShow, ProjectEdit, ProjectNew, TaskShow, TaskShowOnly, TaskEdit, TaskNew, CompanyShow, CompanyEdit, CompanyNew, PersonShow, PersonEdit, PersonNew, MaterialShow, MaterialEdit, MaterialNew, AccountShow, AccountEdit, AccountNew, DocumentShow, DocumentShowOnly, DocumentEdit, DocumentNew, Categories, cType, UserRecord, TimeRecord) VALUES (2, 'users UserName 2', 'users UPassword 2', 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 45002.25) ON CONFLICT DO NOTHING;
INSERT INTO users (PKey, UserName, UPassword, PersonKey, Status, ProjectShow, ProjectEdit, ProjectNew, TaskShow, TaskShowOnly, TaskEdit, TaskNew, CompanyShow, CompanyEdit, CompanyNew, PersonShow, PersonEdit, PersonNew, MaterialShow, MaterialEdit, MaterialNew, AccountShow, AccountEdit, AccountNew, DocumentShow, DocumentShowOnly, DocumentEdit, DocumentNew, Categories, cType, UserRecord, TimeRecord) VALUES (3, 'users UserName 3', 'users UPassword 3', 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 45003.25) ON CONFLICT DO NOTHING;
SELECT setval(pg_get_serial_sequence('calparticipant', 'pkey'), (SELECT max(pkey) FROM CalParticipant));
SELECT setval(pg_get_serial_sequence('calendar', 'pkey'), (SELECT max(pkey) FROM Calendar));
SELECT setval(pg_get_serial_sequence('company', 'pkey'), (SELECT max(pkey) FROM Company));
SELECT setval(pg_get_serial_sequence('companyabc', 'groupid'), (SELECT max(groupid) FROM CompanyABC));
SELECT setval(pg_get_serial_sequence('companygroup', 'groupid'), (SELECT max(groupid) FROM CompanyGroup));
SELECT setval(pg_get_serial_sequence('companytype', 'groupid'), (SELECT max(groupid) FROM CompanyType));
SELECT setval(pg_get_serial_sequence('department', 'pkey'), (SELECT max(pkey) FROM Department));
SELECT setval(pg_get_serial_sequence('document', 'pkey'), (SELECT max(pkey) FROM Document));
SELECT setval(pg_get_serial_sequence('documentabc', 'groupid'), (SELECT max(groupid) FROM DocumentABC));
SELECT setval(pg_get_serial_sequence('documentassign', 'pkey'), (SELECT max(pkey) FROM DocumentAssign));
SELECT setval(pg_get_serial_sequence('documentfiles', 'pkey'), (SELECT max(pkey) FROM DocumentFiles));
SELECT setval(pg_get_serial_sequence('documentgroup', 'groupid'), (SELECT max(groupid) FROM DocumentGroup));
SELECT setval(pg_get_serial_sequence('documenttype', 'groupid'), (SELECT max(groupid) FROM DocumentType));
SELECT setval(pg_get_serial_sequence('marketing', 'pkey'), (SELECT max(pkey) FROM Marketing));
SELECT setval(pg_get_serial_sequence('material', 'pkey'), (SELECT max(pkey) FROM Material));
SELECT setval(pg_get_serial_sequence('materialabc', 'groupid'), (SELECT max(groupid) FROM MaterialABC));
SELECT setval(pg_get_serial_sequence('materialaction', 'pkey'), (SELECT max(pkey) FROM MaterialAction));
SELECT setval(pg_get_serial_sequence('materialgroup', 'groupid'), (SELECT max(groupid) FROM MaterialGroup));
SELECT setval(pg_get_serial_sequence('materialtype', 'groupid'), (SELECT max(groupid) FROM MaterialType));
SELECT setval(pg_get_serial_sequence('monaccount', 'pkey'), (SELECT max(pkey) FROM MonAccount));
SELECT setval(pg_get_serial_sequence('monaccountabc', 'groupid'), (SELECT max(groupid) FROM MonAccountABC));
SELECT setval(pg_get_serial_sequence('monaccountaction', 'pkey'), (SELECT max(pkey) FROM MonAccountAction));
SELECT setval(pg_get_serial_sequence('monaccountgroup', 'groupid'), (SELECT max(groupid) FROM MonAccountGroup));
SELECT setval(pg_get_serial_sequence('monaccounttype', 'groupid'), (SELECT max(groupid) FROM MonAccountType));
SELECT setval(pg_get_serial_sequence('person', 'pkey'), (SELECT max(pkey) FROM Person));
SELECT setval(pg_get_serial_sequence('personabc', 'groupid'), (SELECT max(groupid) FROM PersonABC));
SELECT setval(pg_get_serial_sequence('persongroup', 'groupid'), (SELECT max(groupid) FROM PersonGroup));
SELECT setval(pg_get_serial_sequence('personjob', 'pkey'), (SELECT max(pkey) FROM PersonJob));
SELECT setval(pg_get_serial_sequence('persontype', 'groupid'), (SELECT max(groupid) FROM PersonType));
SELECT setval(pg_get_serial_sequence('predtype', 'pkey'), (SELECT max(pkey) FROM PredType));
SELECT setval(pg_get_serial_sequence('predecessor', 'pkey'), (SELECT max(pkey) FROM Predecessor));
SELECT setval(pg_get_serial_sequence('priority', 'pkey'), (SELECT max(pkey) FROM Priority));
SELECT setval(pg_get_serial_sequence('project', 'pkey'), (SELECT max(pkey) FROM Project));
SELECT setval(pg_get_serial_sequence('projectabc', 'groupid'), (SELECT max(groupid) FROM ProjectABC));
SELECT setval(pg_get_serial_sequence('projectgroup', 'groupid'), (SELECT max(groupid) FROM ProjectGroup));
SELECT setval(pg_get_serial_sequence('projecttype', 'groupid'), (SELECT max(groupid) FROM ProjectType));
SELECT setval(pg_get_serial_sequence('statusrepl', 'pkey'), (SELECT max(pkey) FROM StatusRepl));
SELECT setval(pg_get_serial_sequence('statusn', 'pkey'), (SELECT max(pkey) FROM Statusn));
SELECT setval(pg_get_serial_sequence('task', 'pkey'), (SELECT max(pkey) FROM Task));
SELECT setval(pg_get_serial_sequence('taskabc', 'groupid'), (SELECT max(groupid) FROM TaskABC));
SELECT setval(pg_get_serial_sequence('taskgroup', 'groupid'), (SELECT max(groupid) FROM TaskGroup));
SELECT setval(pg_get_serial_sequence('tasktype', 'groupid'), (SELECT max(groupid) FROM TaskType));
SELECT setval(pg_get_serial_sequence('usersabc', 'groupid'), (SELECT max(groupid) FROM UsersABC));
SELECT setval(pg_get_serial_sequence('usersgroup', 'groupid'), (SELECT max(groupid) FROM UsersGroup));
SELECT setval(pg_get_serial_sequence('userstype', 'groupid'), (SELECT max(groupid) FROM UsersType));
SELECT setval(pg_get_serial_sequence('users', 'pkey'), (SELECT max(pkey) FROM users));
