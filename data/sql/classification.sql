-- Classification tables: per kind of record, categories (stem & "Group", a tree), letters
-- (stem & "ABC", filled with A to Z on first use) and types (stem & "Type", a tree). Records refer
-- to them by Categories and cType. "code" is 1 at rest and a temporary mark while an entry is
-- inserted (in the letter tables the letter's character code); Ierarch is a working column.

CREATE TABLE ProjectGroup (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_ProjectGroup_Parent ON ProjectGroup (Parent, GroupName);
CREATE INDEX ix_ProjectGroup_code ON ProjectGroup (code);
CREATE INDEX ix_ProjectGroup_UserRecord ON ProjectGroup (UserRecord);

CREATE TABLE ProjectABC (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_ProjectABC_Parent ON ProjectABC (Parent, GroupName);
CREATE INDEX ix_ProjectABC_code ON ProjectABC (code);
CREATE INDEX ix_ProjectABC_UserRecord ON ProjectABC (UserRecord);

CREATE TABLE ProjectType (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_ProjectType_Parent ON ProjectType (Parent, GroupName);
CREATE INDEX ix_ProjectType_code ON ProjectType (code);
CREATE INDEX ix_ProjectType_UserRecord ON ProjectType (UserRecord);

CREATE TABLE TaskGroup (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_TaskGroup_Parent ON TaskGroup (Parent, GroupName);
CREATE INDEX ix_TaskGroup_code ON TaskGroup (code);
CREATE INDEX ix_TaskGroup_UserRecord ON TaskGroup (UserRecord);

CREATE TABLE TaskABC (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_TaskABC_Parent ON TaskABC (Parent, GroupName);
CREATE INDEX ix_TaskABC_code ON TaskABC (code);
CREATE INDEX ix_TaskABC_UserRecord ON TaskABC (UserRecord);

CREATE TABLE TaskType (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_TaskType_Parent ON TaskType (Parent, GroupName);
CREATE INDEX ix_TaskType_code ON TaskType (code);
CREATE INDEX ix_TaskType_UserRecord ON TaskType (UserRecord);

CREATE TABLE PersonGroup (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_PersonGroup_Parent ON PersonGroup (Parent, GroupName);
CREATE INDEX ix_PersonGroup_code ON PersonGroup (code);
CREATE INDEX ix_PersonGroup_UserRecord ON PersonGroup (UserRecord);

CREATE TABLE PersonABC (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_PersonABC_Parent ON PersonABC (Parent, GroupName);
CREATE INDEX ix_PersonABC_code ON PersonABC (code);
CREATE INDEX ix_PersonABC_UserRecord ON PersonABC (UserRecord);

CREATE TABLE PersonType (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_PersonType_Parent ON PersonType (Parent, GroupName);
CREATE INDEX ix_PersonType_code ON PersonType (code);
CREATE INDEX ix_PersonType_UserRecord ON PersonType (UserRecord);

CREATE TABLE CompanyGroup (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_CompanyGroup_Parent ON CompanyGroup (Parent, GroupName);
CREATE INDEX ix_CompanyGroup_code ON CompanyGroup (code);
CREATE INDEX ix_CompanyGroup_UserRecord ON CompanyGroup (UserRecord);

CREATE TABLE CompanyABC (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_CompanyABC_Parent ON CompanyABC (Parent, GroupName);
CREATE INDEX ix_CompanyABC_code ON CompanyABC (code);
CREATE INDEX ix_CompanyABC_UserRecord ON CompanyABC (UserRecord);

CREATE TABLE CompanyType (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_CompanyType_Parent ON CompanyType (Parent, GroupName);
CREATE INDEX ix_CompanyType_code ON CompanyType (code);
CREATE INDEX ix_CompanyType_UserRecord ON CompanyType (UserRecord);

CREATE TABLE MaterialGroup (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_MaterialGroup_Parent ON MaterialGroup (Parent, GroupName);
CREATE INDEX ix_MaterialGroup_code ON MaterialGroup (code);
CREATE INDEX ix_MaterialGroup_UserRecord ON MaterialGroup (UserRecord);

CREATE TABLE MaterialABC (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_MaterialABC_Parent ON MaterialABC (Parent, GroupName);
CREATE INDEX ix_MaterialABC_code ON MaterialABC (code);
CREATE INDEX ix_MaterialABC_UserRecord ON MaterialABC (UserRecord);

CREATE TABLE MaterialType (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_MaterialType_Parent ON MaterialType (Parent, GroupName);
CREATE INDEX ix_MaterialType_code ON MaterialType (code);
CREATE INDEX ix_MaterialType_UserRecord ON MaterialType (UserRecord);

CREATE TABLE MonAccountGroup (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_MonAccountGroup_Parent ON MonAccountGroup (Parent, GroupName);
CREATE INDEX ix_MonAccountGroup_code ON MonAccountGroup (code);
CREATE INDEX ix_MonAccountGroup_UserRecord ON MonAccountGroup (UserRecord);

CREATE TABLE MonAccountABC (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_MonAccountABC_Parent ON MonAccountABC (Parent, GroupName);
CREATE INDEX ix_MonAccountABC_code ON MonAccountABC (code);
CREATE INDEX ix_MonAccountABC_UserRecord ON MonAccountABC (UserRecord);

CREATE TABLE MonAccountType (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_MonAccountType_Parent ON MonAccountType (Parent, GroupName);
CREATE INDEX ix_MonAccountType_code ON MonAccountType (code);
CREATE INDEX ix_MonAccountType_UserRecord ON MonAccountType (UserRecord);

CREATE TABLE DocumentGroup (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_DocumentGroup_Parent ON DocumentGroup (Parent, GroupName);
CREATE INDEX ix_DocumentGroup_code ON DocumentGroup (code);
CREATE INDEX ix_DocumentGroup_UserRecord ON DocumentGroup (UserRecord);

CREATE TABLE DocumentABC (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_DocumentABC_Parent ON DocumentABC (Parent, GroupName);
CREATE INDEX ix_DocumentABC_code ON DocumentABC (code);
CREATE INDEX ix_DocumentABC_UserRecord ON DocumentABC (UserRecord);

CREATE TABLE DocumentType (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_DocumentType_Parent ON DocumentType (Parent, GroupName);
CREATE INDEX ix_DocumentType_code ON DocumentType (code);
CREATE INDEX ix_DocumentType_UserRecord ON DocumentType (UserRecord);

CREATE TABLE UsersGroup (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_UsersGroup_Parent ON UsersGroup (Parent, GroupName);
CREATE INDEX ix_UsersGroup_code ON UsersGroup (code);
CREATE INDEX ix_UsersGroup_UserRecord ON UsersGroup (UserRecord);

CREATE TABLE UsersABC (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_UsersABC_Parent ON UsersABC (Parent, GroupName);
CREATE INDEX ix_UsersABC_code ON UsersABC (code);
CREATE INDEX ix_UsersABC_UserRecord ON UsersABC (UserRecord);

CREATE TABLE UsersType (
    GroupID INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    code INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 1,
    Ierarch TEXT COLLATE NOCASE,
    TimeRecord DATE,
    UserRecord INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0
);
CREATE INDEX ix_UsersType_Parent ON UsersType (Parent, GroupName);
CREATE INDEX ix_UsersType_code ON UsersType (code);
CREATE INDEX ix_UsersType_UserRecord ON UsersType (UserRecord);

-- Lookup tables: the texts of coded fields. Their rows are part of the delivered database.
CREATE TABLE Statusn (
    pKey INTEGER PRIMARY KEY AUTOINCREMENT,
    StatusDesc TEXT COLLATE NOCASE
);

CREATE TABLE StatusRepl (
    pKey INTEGER PRIMARY KEY AUTOINCREMENT,
    ReplDesc TEXT COLLATE NOCASE
);

CREATE TABLE Priority (
    pKey INTEGER PRIMARY KEY AUTOINCREMENT,
    PriorityDesc TEXT COLLATE NOCASE
);

CREATE TABLE PredType (
    pKey INTEGER PRIMARY KEY AUTOINCREMENT,
    PreTypeDescr TEXT COLLATE NOCASE
);

-- Records keep the department as text; this table only feeds the department combos.
CREATE TABLE Department (
    PKey INTEGER PRIMARY KEY AUTOINCREMENT,
    DepartmentDesc TEXT COLLATE NOCASE,
    Parent INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0,
    Ierarch TEXT COLLATE NOCASE
);
