#pragma once

#include <QFile>
#include <QString>

#include <memory>

// Whether a journal line's contract is in the database: «да», «нет», or «не известно» while a
// contract's commit has not answered (its line is written before the commit) or the answer was
// lost and could not be looked up.
enum class JournalSuccess { Yes, No, Unknown };
QString journalSuccessText(JournalSuccess success);

// One line of the journal, as the columns of the file hold it.
struct JournalLine {
    QString user;
    int year = 0;
    QString database;
    QString number, sum, supplier, outcome;
    JournalSuccess success = JournalSuccess::No;
    qint64 agreementId = 0;  // 0: no agreement ID was drawn for the contract
};

// The lasting record of what transfer runs wrote: one CSV file per database year in a folder of
// the user's (`journal-2026.csv`: UTF-8 with a byte-order mark, ';' between fields, so that a
// spreadsheet in a Russian locale opens it as columns). Every contract of a run adds its outcome
// line; a contract about to be committed adds, before the commit, a line that it is being
// written with its agreement ID, so that a run that ends abruptly leaves a trace of the contract
// whose commit may have gone through (see journal_settle.h).
//
// Texts from the ERP are written so that a spreadsheet keeps them as text, sums so that it reads
// numbers. Every run starts on a line of its own, whatever an earlier run left cut short.
//
// The journal never stops a transfer: a file that cannot be opened or written is remembered as
// a problem (the first one of the run), with the reason the system gives, and the run goes on
// without it.
class TransferJournal {
public:
    // The folder in the user's data location where the program keeps its journal.
    static QString defaultFolder();
    // The outcome text of a contract's line written before its commit. It names the agreement ID
    // as the line's last column does: a line cut short in that column does not pass for whole.
    static QString startedText(qint64 agreementId);

    explicit TransferJournal(QString folder = defaultFolder());

    const QString& folder() const { return folder_; }
    QString filePath(int year) const;

    // Opens the year's file for the lines of a run (creating folder and file, the file with its
    // title line). `user` is the ERP user, `database` the database name as connected.
    void beginRun(const QString& user, int year, const QString& database);
    // Before a contract's commit: the contract is being written as agreement `agreementId`.
    void addStarted(const QString& number, const QString& sum, const QString& supplier, qint64 agreementId);
    void add(const QString& number, const QString& sum, const QString& supplier, const QString& outcome,
             JournalSuccess success, qint64 agreementId = 0);
    void endRun();

    // Appends a line as it is given (user, year and database too): in the open run's file when
    // it is of that year, else in the year's file, opened for the line alone. What goes wrong is
    // the problem, as for a run's lines.
    void addLine(const JournalLine& line);

    // What went wrong with the journal in the last run, for the user; empty when all was written.
    const QString& problem() const { return problem_; }

private:
    std::unique_ptr<QFile> openYear(int year);
    bool write(QFile& file, const QByteArray& bytes);
    void fail(int year, const QString& what);

    QString folder_;
    QString user_;
    QString database_;
    int year_ = 0;
    std::unique_ptr<QFile> file_;
    QString problem_;
};
