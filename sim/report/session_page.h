#pragma once
// The session as one HTML page beside its rendered files: the scenario, the verdict, the map
// and timeline pictures carried inside the page, every listener's audio beside it, the
// expectations, the traffic through the server (a chart of its commands each second), the lag
// and the memory. Opens from the folder alone, with nothing fetched from elsewhere.

#include "report/page_content.h"

#include <QString>

namespace sim {

class SessionPage {
public:
    // dir: the folder the page is for; the pictures are read from it and embedded.
    static QString html(const PageContent& content, const QString& dir);
    // Writes dir/index.html in one step. False: *error says why.
    static bool write(const PageContent& content, const QString& dir, QString* error);
};

}  // namespace sim
