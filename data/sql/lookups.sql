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
