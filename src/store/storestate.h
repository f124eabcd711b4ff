#pragma once

#include "store/schema.h"

#include <QString>
#include <QStringList>

namespace qvl::store {

// The store's shared variables, one instance owned by the NoteStore.
struct StoreState
{
    TSchema schema;                          // tSchema
    QString connectedDbPath;                 // sConnectedDbPath: the database the store works on
    QString dbPathToOpen;                    // sDbPathToOpen: the file the next connect opens
    QString commandLine;                     // sCommandLine: trimmed and filtered
    bool isConnected = false;                // bIsConnected: connected and Data1 was found
    QString groupFilter;                     // sGroupFilter: Like pattern of the group; a leading "!" negates
    bool recycleBinView = false;             // bRecycleBinView
    QStringList descriptionParts{QString()}; // sDescriptionParts: one empty part while disconnected
    QString pcUserText;                      // sPcUserText: "pc [host], user [name]", built once at start-up
    ResultTable resultTable;                 // rsResultTable
    GroupTable groupTable;                   // rsGroupTable
};

} // namespace qvl::store
