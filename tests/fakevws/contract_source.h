#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <pugixml.hpp>

// Where the fake service takes the contract documents that EXEC_STORED hands out.
// A path given on the command line is either one file, served for every year and INN, or a
// folder of files named <year>_<inn>.xml. In a file, "@YEAR@" stands for the year asked for.
// With an INN set, the files are served for that INN only. Documents put in from code take
// precedence and are served as they stand.
class ContractSource {
public:
    explicit ContractSource(const QString& path = QString()) : path_(path) {}

    void setPath(const QString& path) { path_ = path; }
    void setInn(const QString& inn) { inn_ = inn; }
    void put(const QString& year, const QString& inn, const QByteArray& document);
    void clear() { documents_.clear(); }

    // The document's bytes as stored (UTF-8 XML), or nothing for an unknown year and INN.
    std::optional<QByteArray> document(const QString& year, const QString& inn) const;

private:
    QString path_;
    QString inn_;
    QHash<QString, QByteArray> documents_;
};

// The contract document as the service carries it in "CB64XML": base64 in lines of 64
// characters separated by CR LF.
QByteArray encodeContractDocument(const QByteArray& document);

// Fills `payload` (the XPAYLOAD of an OK answer) with the output arguments of
// PR_VWS_CNTR4ZORV for the request's XARGUMENTS. A year and INN without a document get a
// contract document with a refusal of its own.
void answerContractsQuery(const ContractSource& source, pugi::xml_node requestPayload, pugi::xml_node payload);
