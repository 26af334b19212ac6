/*
 * Fills a fresh EditorSession database with a small firm's records and replaces the navigator with
 * ScriptedNavigator. Editor windows can then be opened, loaded and driven without real selection
 * or editor windows. ScriptedNavigator records each selection mode and editor request, and tests
 * queue answers in picks and editorAnswer before acting. openEditor creates an editor of any type
 * on a key, lets the test set its fields, then loads and shows it; showTab and rowOf switch tabs
 * and find grid rows.
 */
#pragma once

// A small firm's data for the editor windows: a client's head office renovation with
// subprojects, tasks, staff, materials, money and documents, and a navigator whose selection
// windows answer from a script.

#include "core/conversions.h"
#include "edit/editgrid.h"
#include "edit/editorframe.h"
#include "editorsession.h"
#include "shell/navigator.h"

#include <QApplication>
#include <QDateTime>
#include <QList>
#include <QTabWidget>

#include <functional>
#include <memory>

namespace velmora::test {

class ScriptedNavigator final : public Navigator
{
public:
    // Construction makes it the current navigator and destruction removes it, so it is current
    // exactly while the fixture lives.
    ScriptedNavigator() { Navigator::install(this); }
    ~ScriptedNavigator() override { Navigator::install(nullptr); }

    QList<long> picks; // answers of the next selection windows, in order (0 = cancelled)
    QStringList asked; // the modes of the selection windows opened
    // Every editor request, from openEditor or openEditorFor, in order; each one is answered with
    // editorAnswer.
    QList<EditorRequest> editors;
    long editorAnswer = 0;

    long pickRecord(const QString &regim, long, QWidget *) override
    {
        asked << regim;
        // An empty queue answers 0, the same as a cancelled window.
        return picks.isEmpty() ? 0 : picks.takeFirst();
    }
    long openEditor(const QString &kind, long key, bool modal, QWidget *parent) override
    {
        EditorRequest r;
        r.kind = kind;
        r.key = key;
        r.modal = modal;
        r.parent = parent;
        // Routed through openEditorFor so both ways of asking are recorded alike.
        return openEditorFor(r);
    }
    long openEditorFor(const EditorRequest &request) override
    {
        editors << request;
        return editorAnswer;
    }
    void openList(const QString &) override {}
};

// The serial of a moment in 2024, the year all fixture dates use.
inline double serialAt(int month, int day, int hour = 0, int minute = 0)
{
    return serialFromDateTime(QDateTime(QDate(2024, month, day), QTime(hour, minute)));
}

class EditorFixture : public EditorSession
{
protected:
    void SetUp() override
    {
        EditorSession::SetUp();
        // Serials are written with eight decimals so the hours and minutes survive in the SQL
        // text.
        const auto d = [](int month, int day, int hour = 0, int minute = 0) {
            return QString::number(serialAt(month, day, hour, minute), 'f', 8);
        };
        // Reference rows come first: companies 41 to 43, people 21 to 23, materials 31 to 33,
        // accounts 51 and 52, and group and type trees where a Parent of 0 marks a root.
        run("INSERT INTO Company (PKey, CompanyName, Fullname) VALUES"
            " (41,'Acme','Acme Holdings Ltd'),(42,'Brick & Co','Brick & Co Supplies'),"
            " (43,'Volt','Volt Electrics');"
            "INSERT INTO Person (PKey, FirstName, MiddleName, LastName, HourlyRate) VALUES"
            " (21,'Anna','','Berg',42),(22,'Tom','J.','Walker',35),(23,'Lena','','Ortiz',55);"
            "INSERT INTO Material (PKey, MaterialName, MUnit, Cost) VALUES"
            " (31,'Cement 25kg','bag',9.5),(32,'Copper cable 2.5mm','m',1.2),"
            " (33,'Gypsum board','sheet',7.8);"
            "INSERT INTO MonAccount (PKey, AccountName, CurrencyName) VALUES"
            " (51,'Operating account','EUR'),(52,'Petty cash','EUR');"
            "INSERT INTO TaskGroup (GroupID, GroupName, Parent) VALUES (1,'Construction',0),"
            " (2,'Electrical',1),(3,'Finishing',1);"
            "INSERT INTO TaskType (GroupID, GroupName, Parent) VALUES (1,'Internal',0),"
            " (2,'Subcontracted',0);"
            "INSERT INTO ProjectGroup (GroupID, GroupName, Parent) VALUES (1,'Customers',0),"
            " (2,'Renovation',1);"
            "INSERT INTO ProjectType (GroupID, GroupName, Parent) VALUES (1,'Fixed price',0),"
            " (2,'Time and material',0);");
        // Projects form a tree through Parent: 1 is the root, 2 and 4 sit under it and 3 under 2,
        // and PrFullname joins the names with colons.
        run(QString("INSERT INTO Project (PKey, ProjectName, PrFullname, Parent, StartDate,"
                    " DeliveryDate, EstimateCost, Percent, Client, Manager, Status, Priority,"
                    " Department, Comments, Categories, cType, UserRecord) VALUES"
                    " (1,'Acme HQ','Acme HQ',0,%1,%2,250000,35,41,23,1,2,'Construction',"
                    "'Head office of Acme, three floors.',2,1,1),"
                    " (2,'Office Renovation','Acme HQ:Office Renovation',1,%3,%4,80000,40,41,21,"
                    "1,2,'Construction','',2,1,1),"
                    " (3,'Electrics','Acme HQ:Office Renovation:Electrics',2,%3,%5,20000,10,41,"
                    "22,1,1,'Electrical','',2,2,1),"
                    " (4,'Reception','Acme HQ:Reception',1,%6,%7,30000,0,41,21,1,1,'Construction',"
                    "'',2,1,1);")
                .arg(d(2, 1), d(9, 30), d(3, 1), d(5, 31), d(4, 30), d(6, 1), d(7, 15)));
        // The first arg call fills %1 to %6 and the second fills the lowest left, %7 and %8. Tasks
        // 10 and 12 belong to project 2, 11 to project 3 and 13 to project 4.
        run(QString("INSERT INTO Task (PKey, TskName, Project, StartDate, DeliveryDate, Duration,"
                    " PercentComplete, Manager, Status, Priority, Department, Notes, Categories,"
                    " cType, UserRecord) VALUES"
                    " (10,'Demolition',2,%1,%2,3,100,21,1,2,'Construction','Walls between rooms"
                    " 2.01 to 2.04.',1,1,1),"
                    " (11,'Electrical wiring',3,%3,%4,7,60,22,1,2,'Electrical','Cable trays"
                    " first.',2,2,1),"
                    " (12,'Plastering',2,%5,%6,5,0,21,1,1,'Construction','Two coats on the new "
                    "partitions; sand between coats. Rooms 2.01 to 2.04 first, then the "
                    "corridor.',3,1,1),"
                    " (13,'Reception desk',4,%7,%8,10,0,21,1,1,'Construction','',3,2,1);")
                .arg(d(3, 4, 8), d(3, 6, 17), d(3, 11, 8), d(3, 18, 17), d(3, 19, 8),
                     d(3, 25, 16, 30))
                .arg(d(6, 3, 8), d(6, 14, 17)));
        // Estimate rows carry planned hours, quantities or amounts with zero actuals, and actual
        // rows the reverse. The material action with TaskKey 0 belongs to no task, and documents
        // 62 and 63 have no reply date. Every %1 and %2 takes the same date.
        run(QString(
                "INSERT INTO Predecessor (TaskKey, PredTask, PredType, Lag, UserRecord) VALUES"
                " (11,10,1,'2d',1),(12,11,1,'0d',1);"
                "INSERT INTO PersonJob (TaskKey, PersonKey, DateFrom, DateTo, EstJobHours,"
                " EstRate, JobHours, ActRate, UserRecord) VALUES"
                " (12,21,%1,%1,24,42,0,0,1),(12,21,%2,%2,0,0,16,42,1),"
                " (12,22,%1,%1,16,35,0,0,1),(12,22,%2,%2,0,0,20,36.5,1),"
                " (11,23,%1,%1,40,55,0,0,1),(10,22,%1,%1,20,35,22,35,1);"
                "INSERT INTO MaterialAction (TaskKey, MaterialKey, DateAct, EstQuantity, EstPrice,"
                " Quantity, Price, UserRecord) VALUES"
                " (12,33,%1,-60,7.8,0,0,1),(12,33,%2,0,0,-45,8.1,1),"
                " (12,31,%1,-20,9.5,0,0,1),(11,32,%1,-400,1.2,-380,1.25,1),"
                " (0,33,%1,0,0,200,7.5,1);"
                "INSERT INTO MonAccountAction (TaskKey, AccountKey, Company, Person, DateAct,"
                " EstAmount, EstCurrRate, Amount, CurrRate, UserRecord) VALUES"
                " (12,51,42,0,%1,-1500,1,-1380,1,1),(12,51,43,0,%2,-300,1,0,1,1),"
                " (12,52,0,23,%2,-120,1,-95.5,1,1),(11,51,43,0,%1,-2400,1,-2400,1,1);"
                "INSERT INTO Document (PKey, DocumentName, DateCreate, DateRepl, PersonFrom,"
                " PersonTo, ProjectKey, TaskKey, Status, UserRecord) VALUES"
                " (61,'Quote for gypsum boards',%1,%2,22,21,2,12,1,1),"
                " (62,'Site inspection report',%2,NULL,23,22,2,12,1,1),"
                " (63,'Reception drawings',%1,NULL,21,23,4,13,1,1);")
                .arg(d(3, 19), d(3, 22)));
    }

    // An editor on `key` (0 = a new record), its public fields set by `setUp`, loaded and shown.
    template <class Editor>
    static std::unique_ptr<Editor> openEditor(long key,
                                              const std::function<void(Editor *)> &setUp = {})
    {
        // The key is set before setUp so setUp sees it, and load runs after both; a failed load is
        // reported, but the editor is still returned.
        auto editor = std::make_unique<Editor>();
        editor->pbTekKey = key;
        if (setUp) setUp(editor.get());
        EXPECT_TRUE(editor->load());
        editor->show();
        QApplication::processEvents();
        return editor;
    }
    static void showTab(EditorFrame *editor, int tab)
    {
        editor->TabStrip1->setCurrentIndex(tab);
        // Events are processed so the tab switch takes effect before the test goes on.
        QApplication::processEvents();
    }
    // The grid row whose `column` reads `text`, -1 when none does.
    static int rowOf(const EditGrid *grid, int column, const QString &text)
    {
        // Starts at 1 to skip the heading row.
        for (int r = 1; r < grid->Rows(); ++r)
            if (grid->TextMatrix(r, column) == text) return r;
        return -1;
    }

    ScriptedNavigator m_navigator;
};

} // namespace velmora::test
