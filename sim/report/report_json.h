/*
 * Declares a converter without state: all its methods are static, so a single call to document
 * with a built model yields the whole object. The private methods each take either one slice of
 * the model, such as Facts or Traffic, or the model itself.
 */
#pragma once
// The report's model as one JSON document (--json).

#include "report/report_model.h"

#include <QJsonArray>
#include <QJsonObject>

namespace sim {

class ReportJson {
public:
    static QJsonObject document(const ReportModel& model);

private:
    static QJsonObject scenario(const ReportModel::Facts& facts);
    static QJsonObject plugin(const ReportModel::Facts& facts);
    static QJsonObject network(const ReportModel::Facts& facts);
    static QJsonArray timeline(const ReportModel& model);
    static QJsonArray expectations(const ReportModel& model);
    static QJsonObject heard(const ReportModel::Player& player);
    static QJsonObject ledger(const ReportModel::Ledger& ledger);
    static QJsonObject memory(const ReportModel::Memory& memory);
    static QJsonObject panel(const ReportModel::Player& player);
    static QJsonObject traffic(const ReportModel::Traffic& traffic);
};

}  // namespace sim
