#pragma once

#include "platform/db/db.h"

#include <QString>

// Named text properties of a table, kept in the table QvlProperties(ObjectName, Name, Value) with
// the primary key (ObjectName, Name). They stand in for the user-defined properties of a table
// document, with that model's failure numbers:
//   jet::ItemNotFound (3265)       the file has no table named exactly objectName;
//   jet::PropertyNotFound (3270)   no such property (also: no property table yet);
//   jet::PropertyValueEmpty (3385) setProperty with "" on an existing property;
//   jet::PropertyExists (3367)     createProperty of a property that is already there.
// No call ever adds the property table to a file that lacks the table objectName.
namespace qvl::db {

inline constexpr char kPropertiesTable[] = "QvlProperties";

QString getProperty(Db& db, const QString& objectName, const QString& name);
// Changes an existing property.
void setProperty(Db& db, const QString& objectName, const QString& name, const QString& value);
// Adds a property, creating the property table when the file has none.
void createProperty(Db& db, const QString& objectName, const QString& name, const QString& value);
void deleteProperty(Db& db, const QString& objectName, const QString& name);

} // namespace qvl::db
