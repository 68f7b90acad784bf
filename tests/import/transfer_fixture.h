#pragma once

#include "contract_xml.h"
#include "fb_test_server.h"
#include "scripted_boxes.h"

#include "app/data_module.h"
#include "app/zorv_location.h"
#include "common/main_controls.h"
#include "grids/grid_model.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"
#include "import/import_log.h"
#include "import/contract_import.h"
#include "vws/doc_reader.h"

#include <gtest/gtest.h>

// A main window without widgets: the module, both grids, the counters and the year list, with
// the contracts grid filled as the refresh fills it. The year's database is reached through the
// program's own name (an alias of the test server).
class TransferTest : public testing::Test {
protected:
    static constexpr int kYear = 2026;

    TransferTest()
    {
        GridUpdate(contractsGrid, 2);
        GridUpdate(logGrid, 1);
        controls.contractYearItems = {QString::number(kYear), QString::number(kYear - 1)};
        controls.contractYearIndex = 0;
        fbtest::mapAlias(aliasFor(kYear), fresh.file());
    }

    static QString aliasFor(int year)
    {
        return ZorvLocation::defaultDirectory() + QStringLiteral("karvex%1.gdb").arg(year);
    }

    // Puts the document into the module and one grid row per contract (tagged ones marked).
    void load(const std::vector<contractxml::Contract>& contracts, const std::vector<bool>& tagged = {})
    {
        ASSERT_TRUE(loadDocumentText(dm.XMLDocumentVWS, contractxml::document(contracts)));
        for (size_t i = 0; i < contracts.size(); ++i) {
            const auto& c = contracts[i];
            const int r = contractsGrid.appendRow();
            const auto f = [&c](const char* n) { return c.fields.at(QString::fromLatin1(n)); };
            contractsGrid.setCell(0, r, f("DOC_NUMBER"));
            contractsGrid.setCell(1, r, f("DOC_DATE"));
            contractsGrid.setCell(2, r, f("DOC_SUMM"));
            contractsGrid.setCell(3, r, f("SUPP_CODE"));
            contractsGrid.setCell(4, r, f("DOC_SUBJ"));
            contractsGrid.setCell(ContractsColumn::ContractId, r, c.id);
            if (tagged.empty() || tagged[i])
                contractsGrid.setMark(r, kMarkTagged);
        }
    }

    TransferContext context()
    {
        TransferContext ctx{dm, dm.XMLDocumentVWS, contractsGrid, logGrid, successCnt, failCnt, controls, boxes,
                            [this](int year) { ConnectYearDatabase(dm.ZORVDatabase, where, boxes, year); },
                            progress};
        ctx.contractEnded = [this](const FailureState& last) { failure = last; };
        return ctx;
    }

    void transfer()
    {
        TransferContext ctx = context();
        transferTagged(ctx);
    }

    int count(const QString& tableAndCondition) const
    {
        return int(fresh.scalar(QStringLiteral("select count(*) from ") + tableAndCondition).toInt64());
    }

    // DOCNUMBER of every agreement in the database, by ID.
    QStringList agreementNumbers() const
    {
        QStringList out;
        for (const auto& row : fresh.rows(QStringLiteral("select DOCNUMBER from AGREEMENTS order by ID")))
            out << row.first().toString();
        return out;
    }

    QStringList gridIds() const
    {
        QStringList ids;
        for (int r = 1; r <= contractsGrid.dataRowCount(); ++r)
            ids << contractsGrid.cell(ContractsColumn::ContractId, r);
        return ids;
    }
    QString gridMarks() const
    {
        QString marks;
        for (int r = 1; r <= contractsGrid.dataRowCount(); ++r)
            marks += contractsGrid.mark(r);
        return marks;
    }
    // Outcome texts (column 3) and marks of the log entries.
    QStringList outcomes() const
    {
        QStringList out;
        for (int r = 1; r <= logGrid.dataRowCount(); ++r)
            out << logGrid.cell(3, r);
        return out;
    }
    QString logMarks() const
    {
        QString marks;
        for (int r = 1; r <= logGrid.dataRowCount(); ++r)
            marks += logGrid.mark(r);
        return marks;
    }

    fbtest::FreshDatabase fresh{kYear};
    ScriptedBoxes boxes;
    TDataModule1 dm{boxes};
    GridModel contractsGrid{QStringLiteral("ContractsGrid")};
    GridModel logGrid{QStringLiteral("LogGrid")};
    ImportCounter successCnt, failCnt;
    FailureState failure;  // the last contract's, as the run told it
    MainControls controls;
    ZorvLocation where;
    TransferProgress* progress = nullptr;
};
