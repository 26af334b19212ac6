/*
 * Checks the combo filled from a list of mail folders. Folders with an empty path only group
 * others: they are shown in tree order but disabled, and choosing one reads back as null. The fill
 * reports false when no folder in the list can be imported from.
 */
#include "mail/mailfoldercombo.h"

#include <QComboBox>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace velmora;

TEST(MailFolderCombo, GroupsAreShownButCannotBeChosen)
{
    const QVector<MailFolder> folders{
        {"Work", "", "Work", MailFolderKind::Maildir, 0},
        {"Clients", "/s/Work/Clients", "Work/Clients", MailFolderKind::Maildir, 1},
    };
    QComboBox combo;
    // Returns true because the second folder has a path to import from.
    ASSERT_TRUE(fillMailFolderCombo(&combo, folders));
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1), "  -Clients");
    auto *model = qobject_cast<QStandardItemModel *>(combo.model());
    EXPECT_FALSE(model->item(0)->isEnabled());
    combo.setCurrentIndex(0);
    // The disabled group row can still be made current by code, and it then maps to no folder.
    EXPECT_EQ(comboMailFolder(&combo, folders), nullptr);
    combo.setCurrentIndex(1);
    ASSERT_NE(comboMailFolder(&combo, folders), nullptr);
    EXPECT_EQ(comboMailFolder(&combo, folders)->path, "/s/Work/Clients");
}

TEST(MailFolderCombo, StoreWithoutMailLeavesTheComboEmpty)
{
    QComboBox combo;
    EXPECT_FALSE(fillMailFolderCombo(&combo, {{"Work", "", "Work", MailFolderKind::Maildir, 0}}));
    EXPECT_EQ(combo.count(), 0);
}
