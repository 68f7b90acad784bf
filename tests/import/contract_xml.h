#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// A contract document for tests, written as the service sends it. Every field has a value that
// the seed database accepts; a test changes the few it is about. An empty text writes an empty
// element; kAbsent leaves the element out.
namespace contractxml {

inline const QString kAbsent = QStringLiteral("\x01absent");

using Fields = std::map<QString, QString>;

struct Contract {
    QString id;
    Fields fields;
    std::vector<Fields> lines;
};

Fields defaultContract(const QString& number);
Fields defaultLine();

// A contract with the default fields and `lineCount` default lines.
Contract contract(const QString& id, int lineCount = 1);

QString document(const std::vector<Contract>& contracts);

}  // namespace contractxml
