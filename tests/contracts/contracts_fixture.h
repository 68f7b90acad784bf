#pragma once

#include "app/contracts_refresh.h"
#include "common/main_controls.h"
#include "contract_source.h"
#include "grids/grid_model.h"
#include "grids/grid_operations.h"
#include "vws_test_fixture.h"

#include <QStringList>

// The contracts of customer 7701234567: a logged-on module, the contracts grid laid out with
// one stale row in it, and the year list of 2025 and 2024 with 2025 chosen.
class ContractsRefreshTest : public VwsExchangeTest {
protected:
    static constexpr const char* kInn = "7701234567";

    void SetUp() override
    {
        VwsExchangeTest::SetUp();
        dm->CreateLoginRequest(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
        dm->DoRequest();
        dm->ProcessLogonResponse();
        ASSERT_FALSE(dm->SESSION_ID.isEmpty());

        GridUpdate(grid, 2);
        const int stale = grid.appendRow();
        grid.setCell(0, stale, QStringLiteral("stale"));
        controls.contractYearItems = {QStringLiteral("2025"), QStringLiteral("2024")};
        controls.contractYearIndex = 0;
        controls.customerInn = QString::fromLatin1(kInn);
        controls.contractsUpdateBtnEnabled = true;
        controls.contractImportEnabled = false;
    }

    // The refresh button's click; the error it throws ("" when none).
    QString refresh()
    {
        return errorOf([&] { refreshContracts(*dm, boxes, grid, controls); });
    }

    // Columns 0..5 of a data row, joined by '|'.
    QString rowText(int row) const
    {
        QStringList cells;
        for (int col = 0; col <= ContractsColumn::ContractId; ++col)
            cells << grid.cell(col, row);
        return cells.join(QLatin1Char('|'));
    }

    GridModel grid{QStringLiteral("ContractsGrid")};
    MainControls controls;
};

// A contract document holding the given contract elements in its list.
inline QByteArray contractDocument(const QByteArray& contracts,
                                   const QByteArray& declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
{
    return declaration + "\n<RESULT>\n  <STATUS>OK</STATUS>\n  <MESSAGE>\n    <CONTRACTS>" + contracts +
           "</CONTRACTS>\n  </MESSAGE>\n</RESULT>\n";
}

// An output argument carrying a contract document, as the service writes it.
inline QByteArray documentArgument(const QByteArray& document)
{
    return "<XARGUMENT><SNAME>CB64XML</SNAME><SDATA_TYPE>CLOB</SDATA_TYPE><VALUE>" +
           encodeContractDocument(document) + "</VALUE></XARGUMENT>";
}

// An accepted EXEC_STORED answer with the given output arguments.
inline QByteArray answerWithArguments(const QByteArray& arguments)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XRESPONSE><SSTATE>OK</SSTATE><XPAYLOAD><XARGUMENTS>" +
           arguments + "</XARGUMENTS></XPAYLOAD></XRESPONSE>";
}
