#pragma once

#include "grids/grid_model.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

// What the ZORV database of the selected year already holds of the contracts in the grid, by
// contract ID (the grid's hidden column), so that the knowledge follows a contract wherever its
// row moves. It only marks: the row's own mark (untagged, tagged, transferred) is untouched.
class ContractPresence : public QObject {
    Q_OBJECT
public:
    // The agreement found for a contract.
    struct Found {
        qint64 agreementId = 0;
        qint64 innerNumber = 0;
        double sum = 0.0;
    };
    // A contract whose commit lost its answer and whose fate could not be learnt afterwards:
    // the agreement it wrote, the database, and the server's number of the connection that sent
    // the commit (0: not known), by which a later check learns whether that commit can still end.
    struct InDoubt {
        // The connection whose commit was lost is gone with the program that made it (a run
        // the journal left unsettled): what the database holds now is final.
        static constexpr qint64 kWriterGone = -1;

        qint64 agreementId = 0;
        QString databaseName{};
        qint64 attachmentId = 0;  // 0: not known
    };

    enum class Status {
        NotChecked,    // no check since the grid was filled (or emptied)
        Checked,       // the marks are those of the last check
        CheckFailed,   // the check could not run: no marks
    };

    Status status() const { return status_; }

    // A contract in doubt keeps its mark through all of these until a check that ran settles
    // it (settleInDoubt): the database may hold it whatever the grid and the checks show.

    // Forgets the marks of the last check; the line under the grid says nothing of it.
    void clear();
    // Replaces the marks of the last check by the outcome of a check.
    void setChecked(QHash<QString, Found> found);
    // No marks of a check: the check could not run.
    void setCheckFailed();
    // Marks one contract as found, beside the marks of the last check.
    void setFound(const QString& contractId, Found agreement);
    // Marks one contract as in doubt, beside the marks of the last check.
    void setInDoubt(const QString& contractId, qint64 agreementId, const QString& databaseName = QString(),
                    qint64 attachmentId = 0);
    // The contract's fate is known: its doubt mark goes; written as that agreement, it is marked
    // as found.
    void settleInDoubt(const QString& contractId, std::optional<Found> writtenAs = std::nullopt);
    // The contracts in doubt whose commit went to that database, by contract ID.
    QHash<QString, InDoubt> inDoubtIn(const QString& databaseName) const;

    std::optional<Found> found(const QString& contractId) const;
    std::optional<InDoubt> inDoubt(const QString& contractId) const;
    bool isMarked(const QString& contractId) const
    {
        return found_.contains(contractId) || inDoubt_.contains(contractId);
    }

    // The line under the contracts grid for the rows it now holds; empty before any check.
    QString statusLine(const GridModel& grid) const;
    // The tooltip of a row: what was found, or why the contract is in doubt; empty when unmarked.
    QString toolTip(const QString& contractId) const;

signals:
    void changed();

private:
    Status status_ = Status::NotChecked;
    QHash<QString, Found> found_;
    QHash<QString, InDoubt> inDoubt_;
};

// What became of a contract whose commit lost its answer.
enum class CommitFate { Written, NotWritten, Unknown };

// The contract ID of a row of the contracts grid.
QString contractIdOfRow(const GridModel& grid, int row);
