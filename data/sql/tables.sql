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
    PKey INTEGER PRIMARY KEY AUTOINCREMENT,
    ProjectName TEXT COLLATE NOCASE CHECK (length(ProjectName) <= 60),
    PrFullname TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    StartDate DATE,
    DeliveryDate DATE,
    EstimateCost REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Percent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Client INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Manager INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Status INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Priority INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Department TEXT COLLATE NOCASE,
    Comments TEXT COLLATE NOCASE,
    Categories INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    cType INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TimeRecord DATE
);

CREATE TABLE Task (
    -- EstimateCost and ActualCost are kept equal to the task's expenses (TaskInfo) by triggers.
    PKey INTEGER PRIMARY KEY AUTOINCREMENT,
    TskName TEXT COLLATE NOCASE,
    Project INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    StartDate DATE,
    DeliveryDate DATE,
    Duration INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    UnitDuration INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 3,
    LabourHours INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    restDay INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 2,
    PercentComplete INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    EstimateCost REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    ActualCost REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Manager INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Status INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Priority INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Department TEXT COLLATE NOCASE,
    Notes TEXT COLLATE NOCASE,
    Categories INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    cType INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TimeRecord DATE
);

CREATE TABLE Predecessor (
    PKey INTEGER PRIMARY KEY AUTOINCREMENT,
    TaskKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    PredTask INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    PredType INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Lag TEXT COLLATE NOCASE DEFAULT '0d',
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TimeRecord DATE
);

CREATE TABLE PersonJob (
    -- Estimate rows have EstJobHours <> 0, actual rows JobHours <> 0.
    PKey INTEGER PRIMARY KEY AUTOINCREMENT,
    TaskKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    PersonKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    DateFrom DATE,
    DateTo DATE,
    EstJobHours REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    EstRate REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    JobHours REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    ActRate REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Company INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TimeRecord DATE
);

CREATE TABLE MaterialAction (
    -- Receipts are stored positive, use in tasks and shipments negative: stock is the plain sum.
    -- TaskKey 0 is a receipt or shipment; estimate rows have EstQuantity <> 0, actual rows
    -- Quantity <> 0.
    PKey INTEGER PRIMARY KEY AUTOINCREMENT,
    MaterialKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TaskKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Company INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    DocumentKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    DateAct DATE,
    EstQuantity REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    EstPrice REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Quantity REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Price REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TimeRecord DATE
);

CREATE TABLE MonAccountAction (
    -- Amounts above 0 are credits (money in), below 0 debits (money out).
    PKey INTEGER PRIMARY KEY AUTOINCREMENT,
    AccountKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TaskKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Person INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Company INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    DocumentKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    DateAct DATE,
    EstAmount REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Amount REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    EstCurrRate REAL NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    CurrRate REAL NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TimeRecord DATE
);

CREATE TABLE Person (
    PKey INTEGER PRIMARY KEY AUTOINCREMENT,
    Title TEXT COLLATE NOCASE,
    FirstName TEXT COLLATE NOCASE,
    MiddleName TEXT COLLATE NOCASE,
    LastName TEXT COLLATE NOCASE,
    Suffix TEXT COLLATE NOCASE,
    Fullname TEXT COLLATE NOCASE,
    JobTitle TEXT COLLATE NOCASE,
    Department TEXT COLLATE NOCASE,
    CompanyKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Company TEXT COLLATE NOCASE,
    Street TEXT COLLATE NOCASE,
    Street2 TEXT COLLATE NOCASE,
    Street3 TEXT COLLATE NOCASE,
    City TEXT COLLATE NOCASE,
    State TEXT COLLATE NOCASE,
    PostalCode TEXT COLLATE NOCASE,
    Country TEXT COLLATE NOCASE,
    Phone TEXT COLLATE NOCASE,
    Phone2 TEXT COLLATE NOCASE,
    MobilePhone TEXT COLLATE NOCASE,
    Fax TEXT COLLATE NOCASE,
    EmailAddress TEXT COLLATE NOCASE,
    Webpage TEXT COLLATE NOCASE,
    Birthday DATE,
    HourlyRate REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Notes TEXT COLLATE NOCASE,
    Categories INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    cType INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TimeRecord DATE
);

CREATE TABLE Company (
    PKey INTEGER PRIMARY KEY AUTOINCREMENT,
    CompanyName TEXT COLLATE NOCASE,
    Fullname TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Contact TEXT COLLATE NOCASE,
    AltContact TEXT COLLATE NOCASE,
    ContactKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    AltContactKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Phone1 TEXT COLLATE NOCASE,
    Phone2 TEXT COLLATE NOCASE,
    Fax TEXT COLLATE NOCASE,
    Email TEXT COLLATE NOCASE,
    Webpage TEXT COLLATE NOCASE,
    BillingAddress1 TEXT COLLATE NOCASE,
    BillingAddress2 TEXT COLLATE NOCASE,
    BillingAddress3 TEXT COLLATE NOCASE,
    BillingAddress4 TEXT COLLATE NOCASE,
    BillingCity TEXT COLLATE NOCASE,
    BillingState TEXT COLLATE NOCASE,
    BillingPostalCode TEXT COLLATE NOCASE,
    BillingCountry TEXT COLLATE NOCASE,
    ShippAddress1 TEXT COLLATE NOCASE,
    ShippAddress2 TEXT COLLATE NOCASE,
    ShippAddress3 TEXT COLLATE NOCASE,
    ShippAddress4 TEXT COLLATE NOCASE,
    ShippCity TEXT COLLATE NOCASE,
    ShippState TEXT COLLATE NOCASE,
    ShippPostalCode TEXT COLLATE NOCASE,
    ShippCountry TEXT COLLATE NOCASE,
    AccountNumber TEXT COLLATE NOCASE,
    Bank TEXT COLLATE NOCASE,
    CreditLimit REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    PaymentTerm TEXT COLLATE NOCASE,
    ResaleNumber TEXT COLLATE NOCASE,
    InActive INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Comments TEXT COLLATE NOCASE,
    Categories INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    cType INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TimeRecord DATE
);

CREATE TABLE Material (
    -- OnHand is kept equal to the sum of the material's MaterialAction.Quantity by triggers.
    PKey INTEGER PRIMARY KEY AUTOINCREMENT,
    MaterialName TEXT COLLATE NOCASE,
    MaterialID TEXT COLLATE NOCASE,
    MaterialLabel TEXT COLLATE NOCASE,
    BarCode TEXT COLLATE NOCASE,
    MUnit TEXT COLLATE NOCASE,
    Cost REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    SalesPrice REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Vendor INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    OnHand REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Notes TEXT COLLATE NOCASE,
    Categories INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    cType INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TimeRecord DATE
);

CREATE TABLE MonAccount (
    -- Swift is text: a SWIFT/BIC code holds letters, which a number would lose.
    PKey INTEGER PRIMARY KEY AUTOINCREMENT,
    AccountName TEXT COLLATE NOCASE,
    CurrencyName TEXT COLLATE NOCASE,
    AccountNumber TEXT COLLATE NOCASE,
    Swift TEXT COLLATE NOCASE,
    BankName TEXT COLLATE NOCASE,
    BankAddress TEXT COLLATE NOCASE,
    BankAddress2 TEXT COLLATE NOCASE,
    BankAddress3 TEXT COLLATE NOCASE,
    BankAddress4 TEXT COLLATE NOCASE,
    BankCity TEXT COLLATE NOCASE,
    BankState TEXT COLLATE NOCASE,
    BankCountry TEXT COLLATE NOCASE,
    BankPostalCode TEXT COLLATE NOCASE,
    BankPhone TEXT COLLATE NOCASE,
    BankEmail TEXT COLLATE NOCASE,
    BankWeb TEXT COLLATE NOCASE,
    CompanyKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    PersonKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Notes TEXT COLLATE NOCASE,
    Categories INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    cType INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TimeRecord DATE
);

CREATE TABLE Document (
    -- DocumentName is not unique: the e-mail import names documents after their subjects.
    PKey INTEGER PRIMARY KEY AUTOINCREMENT,
    DocumentName TEXT COLLATE NOCASE,
    subject TEXT COLLATE NOCASE,
    DateCreate DATE,
    DateRec DATE,
    DateRepl DATE,
    PersonFrom INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    PersonTo INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    CompanyFrom INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    CompanyTo INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    EmailFrom TEXT COLLATE NOCASE,
    EmailTo TEXT COLLATE NOCASE,
    EmailReplyTo TEXT COLLATE NOCASE,
    MessageID TEXT COLLATE NOCASE,
    Attachments TEXT COLLATE NOCASE,
    ParentD INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    ProjectKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TaskKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Status INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Replied INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Priority INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TypeMatOp INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TypeMonOp INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Notes TEXT COLLATE NOCASE,
    Categories INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    cType INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TimeRecord DATE
);

CREATE TABLE DocumentFiles (
    PKey INTEGER PRIMARY KEY AUTOINCREMENT,
    DocumentKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    FileLocation TEXT COLLATE NOCASE,
    Notes TEXT COLLATE NOCASE
);

CREATE TABLE DocumentAssign (
    PKey INTEGER PRIMARY KEY AUTOINCREMENT,
    DocumentKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    PersonKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    DateAssign DATE,
    DateEnd DATE,
    Resolution TEXT COLLATE NOCASE,
    Notes TEXT COLLATE NOCASE,
    Status INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);

CREATE TABLE Marketing (
    PKey INTEGER PRIMARY KEY AUTOINCREMENT,
    PersonKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    DocumentKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    DateSent DATE,
    SendType TEXT COLLATE NOCASE,
    Notes TEXT COLLATE NOCASE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TimeRecord DATE
);

CREATE TABLE Calendar (
    PKey INTEGER PRIMARY KEY AUTOINCREMENT,
    ESubject TEXT COLLATE NOCASE,
    ELocation TEXT COLLATE NOCASE,
    StartDate DATE,
    FinishDate DATE,
    Initiator INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Status INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Priority INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Remind INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    RemPeriod REAL NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    RemUnit INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    RemDate DATE,
    Notes TEXT COLLATE NOCASE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TimeRecord DATE
);

CREATE TABLE CalParticipant (
    PKey INTEGER PRIMARY KEY AUTOINCREMENT,
    CalendarKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    PersonKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Notes TEXT COLLATE NOCASE,
    Remind INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    RemDate DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TimeRecord DATE
);

CREATE TABLE users (
    -- Status 0 is an administrator; a row written without a status is an ordinary user.
    -- UPassword holds a salted hash once the user has logged in.
    PKey INTEGER PRIMARY KEY AUTOINCREMENT,
    UserName TEXT COLLATE NOCASE,
    UPassword TEXT,
    PersonKey INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Status INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    ProjectShow INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    ProjectEdit INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    ProjectNew INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TaskShow INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TaskShowOnly INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TaskEdit INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TaskNew INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    CompanyShow INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    CompanyEdit INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    CompanyNew INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    PersonShow INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    PersonEdit INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    PersonNew INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    MaterialShow INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    MaterialEdit INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    MaterialNew INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    AccountShow INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    AccountEdit INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    AccountNew INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    DocumentShow INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    DocumentShowOnly INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    DocumentEdit INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    DocumentNew INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Categories INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    cType INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    TimeRecord DATE,
    -- 1: switched off; the user cannot log on and keeps every row that names them.
    Disabled INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);

-- The web server's sessions, shared by every server of the database and kept over a restart.
-- A row holds a hash of the session's token, never the token; no client may read the table.
CREATE TABLE VelmoraSession (
    SessionKey INTEGER PRIMARY KEY AUTOINCREMENT,
    TokenHash TEXT NOT NULL UNIQUE,
    UserKey INTEGER NOT NULL,
    Address TEXT,
    Since DATE,
    LastRequest DATE
);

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
