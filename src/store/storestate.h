#pragma once

#include "store/schema.h"

#include <QString>
#include <QStringList>

namespace qvl::store {

// The store's shared variables, one instance owned by the NoteStore.
struct StoreState
{
    TSchema schema;                          // the note table's names (InitSchemaNames)
    QString connectedDbPath;                 // the database the store works on
    QString dbPathToOpen;                    // the file the next connect opens
    QString commandLine;                     // trimmed and filtered
    bool isConnected = false;                // connected and Data1 was found
    QString groupFilter;                     // Like pattern of the group; a leading "!" negates
    bool recycleBinView = false;             // the list shows the bin's notes
    QStringList descriptionParts{QString()}; // one empty part while disconnected
    QString pcUserText;                      // "pc [host], user [name]", built once at start-up
    ResultTable resultTable;                 // the rows behind the note list
    GroupTable groupTable;                   // the groups behind the group box
};

} // namespace qvl::store
