#include "core/cellstore.h"

#include <QDate>
#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// What a value reads back as: the types the store promises to keep.
void expectSame(const QVariant &got, const QVariant &want)
{
    ASSERT_EQ(got.typeId(), want.typeId());
    EXPECT_EQ(got, want);
}

} // namespace

// Columns change form as values of other kinds and wider numbers arrive or are set; every value
// must still read back as it went in, through deletions and copies. A table kept beside the
// store in QVariants says what each cell must read.
TEST(CellStore, EveryValueReadsBackThroughWideningMixingSettingAndDeleting)
{
    QRandomGenerator random(7);
    const QVariant samples[] = {QVariant(),
                                QVariant(qlonglong(0)),
                                QVariant(qlonglong(-1)),
                                QVariant(qlonglong(127)),
                                QVariant(qlonglong(-129)),
                                QVariant(qlonglong(40000)),
                                QVariant(qlonglong(-3000000000LL)),
                                QVariant(qlonglong(9007199254740993LL)),
                                QVariant(0.5),
                                QVariant(-0.0),
                                QVariant(45402.3333333333),
                                QVariant(QStringLiteral("text")),
                                QVariant(QString()),
                                QVariant(QByteArray("\x01\x02", 2)),
                                QVariant(true),
                                QVariant(QDate(2024, 2, 29))};
    const int kinds = int(std::size(samples));
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const int columns = 1 + round % 5;
        // Most rounds keep each column to one or two kinds, as queries do.
        QVector<int> palette(columns);
        for (int &p : palette)
            p = int(random.bounded(kinds));
        // Half the rounds keep each column to one kind and Null, so that it keeps its form.
        const bool pure = round % 2 == 0;
        auto pick = [&](int c) {
            const int r = int(random.bounded(10));
            if (r < 2) return samples[0];
            if (r < 8 || pure) return samples[palette[c]];
            return samples[random.bounded(kinds)];
        };
        CellStore store(columns);
        QVector<QVector<QVariant>> model;
        const int rows = int(random.bounded(300));
        for (int r = 0; r < rows; ++r) {
            QVector<QVariant> row;
            for (int c = 0; c < columns; ++c) {
                const QVariant v = pick(c);
                if (v.typeId() == QMetaType::QString && random.bounded(2)) {
                    const QByteArray utf8 = v.toString().toUtf8();
                    store.appendText(utf8.constData(), utf8.size());
                    row << QVariant(QString::fromUtf8(utf8));
                } else {
                    store.append(v);
                    row << v;
                }
            }
            model << row;
        }
        for (int i = 0; i < 50 && rows > 0; ++i) {
            const int r = int(random.bounded(rows)), c = int(random.bounded(columns));
            const QVariant v = pick(c);
            store.setValue(r, c, v);
            model[r][c] = v;
        }
        if (round % 3 == 0) {
            QVector<bool> keep(model.size());
            QVector<QVector<QVariant>> kept;
            for (int r = 0; r < model.size(); ++r) {
                keep[r] = random.bounded(3) != 0;
                if (keep[r]) kept << model[r];
            }
            store.keepRows(keep);
            model = kept;
            store.appendNullRow();
            model << QVector<QVariant>(columns);
        }
        CellStore copy(columns);
        for (int r = 0; r < model.size(); r += 2)
            copy.appendRow(store, r);
        ASSERT_EQ(store.rows(), model.size());
        ASSERT_EQ(copy.rows(), (model.size() + 1) / 2);
        for (int r = 0; r < model.size(); ++r) {
            for (int c = 0; c < columns; ++c) {
                SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(r).arg(c).toStdString());
                expectSame(store.value(r, c), model[r][c]);
                if (store.kind(r, c) == CellStore::Null) {
                    EXPECT_FALSE(model[r][c].isValid());
                }
                if (r % 2 == 0) expectSame(copy.value(r / 2, c), model[r][c]);
            }
        }
    }
}
