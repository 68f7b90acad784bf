#pragma once

#include <QFile>
#include <QString>

#include <memory>

// The lasting record of what transfer runs wrote: one CSV file per database year in a folder of
// the user's (`journal-2026.csv`: UTF-8 with a byte-order mark, ';' between fields, so that a
// spreadsheet in a Russian locale opens it as columns). Every contract of a run adds one line.
//
// The journal never stops a transfer: a file that cannot be opened or written is remembered as
// a problem (the first one of the run) and the run goes on without it.
class TransferJournal {
public:
    // The folder in the user's data location where the program keeps its journal.
    static QString defaultFolder();

    explicit TransferJournal(QString folder = defaultFolder());

    const QString& folder() const { return folder_; }
    QString filePath(int year) const;

    // Opens the year's file for the lines of a run (creating folder and file, the file with its
    // title line). `user` is the ERP user, `database` the database name as connected.
    void beginRun(const QString& user, int year, const QString& database);
    void add(const QString& number, const QString& sum, const QString& supplier, const QString& outcome,
             bool success);
    void endRun();

    // What went wrong with the journal in the last run, for the user; empty when all was written.
    const QString& problem() const { return problem_; }

private:
    void fail(const QString& what);

    QString folder_;
    QString user_;
    QString database_;
    int year_ = 0;
    std::unique_ptr<QFile> file_;
    QString problem_;
};
