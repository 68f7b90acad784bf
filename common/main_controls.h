#pragma once

#include <QString>
#include <QStringList>

// The state of the main window's controls that the program's logic reads and sets. The window
// shows it; logic that runs without a window (and its tests) works on it directly.
struct MainControls {
    enum Page { ContractsTab = 0, LogTab = 1 };

    // Layout states, kept when start-up is abandoned before the session controls are set.
    bool velmarLogonBtnEnabled = true;
    bool velmarLogoffBtnEnabled = true;
    bool contractsUpdateBtnEnabled = true;
    bool contractImportEnabled = false;

    QString velmarLogonStateCaption = QStringLiteral("ВЕЛМАР: Подключение не установлено");
    QString jurPesLabelCaption = QStringLiteral("ЗОРВ: ИНН ЮЛ");
    QString customerInn;  // the INN label's hint; empty: none settled

    QStringList contractYearItems;
    int contractYearIndex = -1;
    QString contractYearText() const
    {
        return contractYearIndex >= 0 && contractYearIndex < contractYearItems.size()
                   ? contractYearItems.at(contractYearIndex)
                   : QString();
    }

    // The year the contracts grid was last fetched for; empty before the first refresh.
    QString contractsYear;

    Page page = ContractsTab;
};
