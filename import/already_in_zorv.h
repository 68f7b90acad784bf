#pragma once

#include "grids/contract_presence.h"
#include "zorvdb/database.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

#include <pugixml.hpp>

// What identifies a contract among the agreements of its customer: the contract number, the
// contract date as a ZORV date and the supplier's INN.
struct ContractKey {
    QString number;
    int date = 0;
    qint64 supplierInn = 0;
};

// The key of every contract of the list, by contract ID. A contract whose number, date or
// supplier INN cannot be read has no key: it matches nothing and is never marked.
QHash<QString, ContractKey> contractKeys(pugi::xml_node contractList);

// Finds which contracts already have an agreement in a ZORV database, whoever wrote it. It works
// on a connection of its own, so the program's connection stays where the transfer put it; the
// connection is kept between checks of the same database and re-opened when a statement fails.
class AlreadyInZorvCheck {
public:
    AlreadyInZorvCheck();
    AlreadyInZorvCheck(const AlreadyInZorvCheck&) = delete;
    AlreadyInZorvCheck& operator=(const AlreadyInZorvCheck&) = delete;

    // The not-deleted agreements of customer `customerInn` that match a key, by contract ID.
    // One statement for all the contracts. nullopt when the check could not run (no
    // connection, no customer INN); it never throws.
    std::optional<QHash<QString, ContractPresence::Found>> find(const QString& databaseName,
                                                               const QString& customerInn,
                                                               const QHash<QString, ContractKey>& keys);

    // Whether the agreement `agreementId` is in the database, asked on a fresh connection;
    // nullopt when that cannot be learnt. Never throws.
    std::optional<bool> agreementExists(const QString& databaseName, qint64 agreementId);

    void close() noexcept { db_.close(); }

    // How the connection is opened (the program waits for it in its busy window, with its
    // timeout); by default a plain open().
    void setConnect(std::function<void(zorvdb::Database&)> connect) { connect_ = std::move(connect); }

private:
    template <typename Work>
    bool run(const QString& databaseName, bool fresh, Work&& work) noexcept;

    std::function<void(zorvdb::Database&)> connect_;
    zorvdb::Database db_;
    zorvdb::Transaction tra_{db_};
    zorvdb::Query query_{db_, tra_};
};
