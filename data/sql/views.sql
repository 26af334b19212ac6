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
            || coalesce(m.LastName, '')) COLLATE NOCASE AS ManagerName,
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
            || coalesce(p.LastName, '')) COLLATE NOCASE AS PersonName,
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
            || coalesce(pf.LastName, '')) COLLATE NOCASE AS PersonFromN,
       coalesce(nullif(cf.Fullname, ''), cf.CompanyName) AS CompanyFromN,
       trim(coalesce(pt.FirstName, '') || ' ' || coalesce(nullif(pt.MiddleName, '') || ' ', '')
            || coalesce(pt.LastName, '')) COLLATE NOCASE AS PersonToN,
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
            || coalesce(p.LastName, '')) COLLATE NOCASE AS PersonName,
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
       (coalesce(nullif(pr.ProjectName, '') || ':', '') || coalesce(t.TskName, ''))
           COLLATE NOCASE AS TaskName,
       s.PersonKey,
       trim(coalesce(p.FirstName, '') || ' ' || coalesce(nullif(p.MiddleName, '') || ' ', '')
            || coalesce(p.LastName, '')) COLLATE NOCASE AS PersonName,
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
       (coalesce(nullif(pr.ProjectName, '') || ':', '') || coalesce(t.TskName, ''))
           COLLATE NOCASE AS TaskName,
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
            || coalesce(p.LastName, '')) COLLATE NOCASE AS PersonName,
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
            || coalesce(p.LastName, '')) COLLATE NOCASE AS FullName,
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
            || coalesce(p.LastName, '')) COLLATE NOCASE AS PersonName,
       (coalesce(nullif(pr.ProjectName, '') || ':', '') || coalesce(t.TskName, ''))
           COLLATE NOCASE AS TaskName,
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
            || coalesce(p.LastName, '')) COLLATE NOCASE AS PersonName,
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
       (coalesce(nullif(pr.ProjectName, '') || ':', '') || coalesce(t.TskName, ''))
           COLLATE NOCASE AS TaskName,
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
       (coalesce(nullif(pr.ProjectName, '') || ':', '') || coalesce(t.TskName, ''))
           COLLATE NOCASE AS TaskName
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
            || coalesce(p.LastName, '')) COLLATE NOCASE AS PersonName,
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
       (coalesce(nullif(pr.ProjectName, '') || ':', '') || coalesce(t.TskName, ''))
           COLLATE NOCASE AS TaskName,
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
       (coalesce(nullif(pr.ProjectName, '') || ':', '') || coalesce(t.TskName, ''))
           COLLATE NOCASE AS TaskName,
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
            || coalesce(p.LastName, '')) COLLATE NOCASE AS PersonName,
       x.EstAmount, x.Amount, x.EstCurrRate, x.CurrRate,
       (coalesce(nullif(pr.ProjectName, '') || ':', '') || coalesce(t.TskName, ''))
           COLLATE NOCASE AS TaskName,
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
            || coalesce(p.LastName, '')) COLLATE NOCASE AS PersonName,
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
            || coalesce(p.LastName, '')) COLLATE NOCASE AS PersonName,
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
            || coalesce(i.LastName, '')) COLLATE NOCASE AS Initiator,
       cp.PersonKey, cp.Remind, cp.RemDate,
       CAST(c.StartDate AS INTEGER) AS SDate,
       strftime('%H:%M', c.StartDate + 2415018.5) AS STime,
       cp.PKey AS CalPartKey, c.FinishDate, c.UserRecord
FROM CalParticipant cp
JOIN Calendar c ON c.PKey = cp.CalendarKey
LEFT JOIN Statusn st ON st.pKey = c.Status
LEFT JOIN Person i ON i.PKey = c.Initiator;

CREATE VIEW CalendarRem AS
SELECT c.PKey, c.ESubject, CAST(c.StartDate AS INTEGER) AS SDate,
       strftime('%H:%M', c.StartDate + 2415018.5) AS STime, c.UserRecord, c.Remind, c.RemDate,
       c.StartDate
FROM Calendar c;

CREATE VIEW calparticipantlist AS
-- 0 key, 1 person, 2 event, 3 notes, 4 person key, 5 reminder date.
SELECT cp.PKey,
       trim(coalesce(p.FirstName, '') || ' ' || coalesce(nullif(p.MiddleName, '') || ' ', '')
            || coalesce(p.LastName, '')) COLLATE NOCASE AS PersonName,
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
