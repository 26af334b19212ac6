-- Stored totals kept true for every writer, so that lists show and sort them without summing:
-- Task.EstimateCost and Task.ActualCost are the task's expenses as TaskInfo computes them (the
-- same expressions), Material.OnHand is the sum of the material's Quantity.
--
-- The detail tables only touch the rows whose totals they affect ("SET x = x" fires the UPDATE OF
-- trigger); the Task and Material triggers recompute a total that differs from its sums, so a
-- writer that stores other figures on the row itself is corrected at once too. The WHEN clauses
-- also end the chain when recursive triggers are switched on.

CREATE TRIGGER Task_ai AFTER INSERT ON Task
BEGIN
    UPDATE Task SET EstimateCost = EstimateCost WHERE PKey = new.PKey;
END;

CREATE TRIGGER Task_au_totals AFTER UPDATE OF EstimateCost, ActualCost ON Task
WHEN new.EstimateCost IS NOT
         (SELECT total(j.EstJobHours * j.EstRate) FROM PersonJob j WHERE j.TaskKey = new.PKey)
         + (SELECT 0 - total(a.EstQuantity * a.EstPrice) FROM MaterialAction a
            WHERE a.TaskKey = new.PKey)
         + (SELECT 0 - total(x.EstAmount * x.EstCurrRate) FROM MonAccountAction x
            WHERE x.TaskKey = new.PKey AND x.EstAmount < 0)
  OR new.ActualCost IS NOT
         (SELECT total(j.JobHours * j.ActRate) FROM PersonJob j WHERE j.TaskKey = new.PKey)
         + (SELECT 0 - total(a.Quantity * a.Price) FROM MaterialAction a
            WHERE a.TaskKey = new.PKey)
         + (SELECT 0 - total(x.Amount * x.CurrRate) FROM MonAccountAction x
            WHERE x.TaskKey = new.PKey AND x.Amount < 0)
BEGIN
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
END;

CREATE TRIGGER Material_ai AFTER INSERT ON Material
BEGIN
    UPDATE Material SET OnHand = OnHand WHERE PKey = new.PKey;
END;

CREATE TRIGGER Material_au_onhand AFTER UPDATE OF OnHand ON Material
WHEN new.OnHand IS NOT
         (SELECT total(a.Quantity) FROM MaterialAction a WHERE a.MaterialKey = new.PKey)
BEGIN
    UPDATE Material
    SET OnHand = (SELECT total(a.Quantity) FROM MaterialAction a WHERE a.MaterialKey = new.PKey)
    WHERE PKey = new.PKey;
END;

CREATE TRIGGER PersonJob_ai AFTER INSERT ON PersonJob
WHEN new.TaskKey > 0
BEGIN
    UPDATE Task SET EstimateCost = EstimateCost WHERE PKey = new.TaskKey;
END;

CREATE TRIGGER PersonJob_ad AFTER DELETE ON PersonJob
WHEN old.TaskKey > 0
BEGIN
    UPDATE Task SET EstimateCost = EstimateCost WHERE PKey = old.TaskKey;
END;

CREATE TRIGGER PersonJob_au AFTER UPDATE OF TaskKey, EstJobHours, EstRate, JobHours, ActRate
ON PersonJob
BEGIN
    UPDATE Task SET EstimateCost = EstimateCost WHERE PKey IN (old.TaskKey, new.TaskKey);
END;

CREATE TRIGGER MaterialAction_ai AFTER INSERT ON MaterialAction
BEGIN
    UPDATE Task SET EstimateCost = EstimateCost WHERE PKey = new.TaskKey AND new.TaskKey > 0;
    UPDATE Material SET OnHand = OnHand WHERE PKey = new.MaterialKey;
END;

CREATE TRIGGER MaterialAction_ad AFTER DELETE ON MaterialAction
BEGIN
    UPDATE Task SET EstimateCost = EstimateCost WHERE PKey = old.TaskKey AND old.TaskKey > 0;
    UPDATE Material SET OnHand = OnHand WHERE PKey = old.MaterialKey;
END;

CREATE TRIGGER MaterialAction_au
AFTER UPDATE OF MaterialKey, TaskKey, EstQuantity, EstPrice, Quantity, Price ON MaterialAction
BEGIN
    UPDATE Task SET EstimateCost = EstimateCost
    WHERE PKey IN (old.TaskKey, new.TaskKey) AND PKey > 0;
    UPDATE Material SET OnHand = OnHand WHERE PKey IN (old.MaterialKey, new.MaterialKey);
END;

CREATE TRIGGER MonAccountAction_ai AFTER INSERT ON MonAccountAction
WHEN new.TaskKey > 0
BEGIN
    UPDATE Task SET EstimateCost = EstimateCost WHERE PKey = new.TaskKey;
END;

CREATE TRIGGER MonAccountAction_ad AFTER DELETE ON MonAccountAction
WHEN old.TaskKey > 0
BEGIN
    UPDATE Task SET EstimateCost = EstimateCost WHERE PKey = old.TaskKey;
END;

CREATE TRIGGER MonAccountAction_au
AFTER UPDATE OF TaskKey, EstAmount, Amount, EstCurrRate, CurrRate ON MonAccountAction
BEGIN
    UPDATE Task SET EstimateCost = EstimateCost WHERE PKey IN (old.TaskKey, new.TaskKey);
END;
