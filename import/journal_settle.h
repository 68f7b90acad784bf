#pragma once

#include "import/transfer_journal.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A run that ends abruptly (the program killed, the machine off) may leave a contract whose
// commit went out with only its line written before the commit: whether it is in the database
// is not known. The next run of that year, and the next start of the program, settle such
// contracts by looking their agreement up.

// The lines of a journal (the file's text) as lists of fields, read as the journal writes them
// (quoted fields may hold ';', doubled quotes and line breaks); a last line without its end is
// taken as it stands.
QList<QStringList> journalRecords(const QString& journalText);

// The contracts of a journal (the file's text) whose line written before the commit has no
// outcome after it: no later line of the same database and agreement ID says «да» or «нет».
// Lines cut short are passed over.
QList<JournalLine> unsettledContracts(const QString& journalText);

// Whether agreement `agreementId` is in database `databaseName`; nullopt when that cannot be
// learnt.
using AgreementLookup = std::function<std::optional<bool>(const QString& databaseName, qint64 agreementId)>;

// Looks each unsettled contract of the year's journal up in the database its line names and
// journals what it finds: written («да») or not written («нет»). A database that cannot answer
// is asked nothing more this time; its contracts stay unsettled for the next time. Returns how
// many contracts were settled.
int settleJournal(TransferJournal& journal, int year, const AgreementLookup& written);
