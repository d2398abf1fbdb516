// The environment through Qt.

#include "platform_services.h"

#include <QByteArray>
#include <QtGlobal>

namespace services {

std::optional<std::string> environmentVariable(const char* name) {
    // A variable set to an empty string counts as set: it gives an empty string, not nothing.
    if (!qEnvironmentVariableIsSet(name)) {
        return std::nullopt;
    }
    return qgetenv(name).toStdString();
}

}  // namespace services
