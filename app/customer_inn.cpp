#include "app/customer_inn.h"

#include "common/main_controls.h"
#include "common/modal_boxes.h"
#include "common/program_settings.h"
#include "zorvdb/database.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <QRegularExpression>
#include <QSettings>

#include <exception>
#include <functional>
#include <optional>

namespace {

const QString kIdKey = settingKey(ProgramSetting::Id);

QString storedProposal()
{
    auto settings = openProgramSettings();
    if (settings->status() != QSettings::NoError)
        return QString();
    return settings->value(kIdKey).toString();
}

void storeInn(qint64 inn)
{
    auto settings = openProgramSettings();
    if (settings->status() != QSettings::NoError)
        return;
    makeProgramSettingsPrivate(*settings);  // the file may hold the stored password too
    settings->setValue(kIdKey, QString::number(inn));
    settings->sync();
}

// The whole answer as a signed 64-bit integer; blanks or any other character refuse it.
std::optional<qint64> toInn(const QString& answer)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(answer).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = answer.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

int countDistinctCustomers(zorvdb::Query& dict, QString& singleInn)
{
    dict.setSql({QStringLiteral("select T.CLIENT_INN"), QStringLiteral("  from AGREEMENTS T"),
                 QStringLiteral(" group by T.CLIENT_INN")});
    dict.open();
    if (!dict.eof()) {
        const zorvdb::Value inn = dict.field(QStringLiteral("CLIENT_INN"));
        singleInn = QString::number(inn.isNull() ? 0 : inn.toInt64());
    }
    return dict.rowCount();
}

bool agreementsNameCustomer(zorvdb::Query& dict, qint64 inn)
{
    dict.setSql({QStringLiteral("select T.CLIENT_INN"), QStringLiteral("  from AGREEMENTS T"),
                 QStringLiteral(" where T.CLIENT_INN = :INN")});
    dict.setParam(QStringLiteral("INN"), zorvdb::Value(inn));
    dict.open();
    return !dict.eof();
}

// Runs a statement off the window's thread: a server that hangs holds only the busy window,
// whose «Отмена» drops the connection. The statement's transaction ends with it: the program
// then waits for the user, and a snapshot kept open meanwhile would keep the server from
// collecting garbage for everybody.
void runStatement(BusyWait& wait, zorvdb::Database* db, zorvdb::Query& dict, const std::function<void()>& statement)
{
    wait.run(QStringLiteral("Поиск ИНН заказчика в БД ЗОРВ…"), [&](WaitSignal& signal) {
        if (signal.cancelled())
            throw OperationCancelled();
        if (db)
            signal.setWakeUp([db] { db->cancelOperation(true); });
        try {
            statement();
            dict.transaction().commit();
        } catch (const std::exception&) {
            signal.setWakeUp({});
            dict.transaction().rollbackQuietly();
            if (signal.cancelled())
                throw OperationCancelled();
            throw;
        }
        signal.setWakeUp({});
    });
}

}  // namespace

void SettleCustomerInn(zorvdb::Query& dict, ModalBoxes& boxes, MainControls& controls, BusyWait& wait,
                       zorvdb::Database* db)
{
    const QString proposal = storedProposal();

    QString singleInn;
    int customers = 0;
    runStatement(wait, db, dict, [&] { customers = countDistinctCustomers(dict, singleInn); });

    QString inn;
    std::optional<qint64> typed;
    if (customers == 1)
        inn = singleInn;

    while (inn.isEmpty()) {
        const QString answer = boxes.input(QStringLiteral("ИНН юридического лица не определен"),
                                           QStringLiteral("Введите ИНН"), proposal);
        if (answer.isEmpty())
            break;
        const std::optional<qint64> value = toInn(answer);
        if (!value) {
            boxes.error(QStringLiteral("Значение ") + answer + QStringLiteral(" не может быть ИНН."));
            continue;
        }
        bool named = true;
        if (customers != 0)
            runStatement(wait, db, dict, [&] { named = agreementsNameCustomer(dict, *value); });
        if (!named) {
            boxes.error(QStringLiteral("В БД ЗОРВ не найдены контракты заказчика с ИНН ") + answer);
            continue;
        }
        inn = answer;
        typed = value;
    }

    controls.customerInn = inn;
    if (inn.isEmpty()) {
        controls.jurPesLabelCaption = QStringLiteral("ЗОРВ: ИНН ЮЛ НЕ УКАЗАН");
        return;
    }
    controls.jurPesLabelCaption = QStringLiteral("ЗОРВ: ИНН ЮЛ ") + inn;
    // An INN taken from the database leaves the stored proposal as it was.
    if (typed)
        storeInn(*typed);
}
