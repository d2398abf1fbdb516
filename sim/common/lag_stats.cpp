/*
 * Sorts delays into buckets of equal width and keeps the count, sum and largest delay beside them,
 * so the mean and the maximum do not suffer from the bucket width; percentiles are read off the
 * buckets. toJson and fromJson carry the whole state from one process to another, and merge then
 * adds such parts into one total.
 */
#include "common/lag_stats.h"

#include <QJsonArray>

#include <algorithm>

namespace sim {

LagStats::LagStats() : buckets_(kBuckets, 0) {}

void LagStats::add(double lagMs) {
    const double lag = std::max(0.0, lagMs);
    // A lag of 0.12 ms divides to about 2.4 and lands in bucket 2; one of 250 ms gives about 5000
    // and is held at 1999, the last.
    const int bucket = std::min(kBuckets - 1, static_cast<int>(lag / kStepMs));
    ++buckets_[static_cast<size_t>(bucket)];
    ++count_;
    sum_ += lag;
    max_ = std::max(max_, lag);
}

void LagStats::merge(const LagStats& other) {
    for (size_t i = 0; i < buckets_.size(); ++i) {
        buckets_[i] += other.buckets_[i];
    }
    count_ += other.count_;
    sum_ += other.sum_;
    max_ = std::max(max_, other.max_);
}

double LagStats::percentileMs(double fraction) const {
    if (count_ == 0) {
        return 0;
    }
    // With four lags and a fraction of 0.5, wanted is 2, and the loop stops at the bucket holding
    // the third smallest.
    const long long wanted = static_cast<long long>(fraction * static_cast<double>(count_));
    long long seen = 0;
    for (size_t i = 0; i < buckets_.size(); ++i) {
        seen += buckets_[i];
        if (seen > wanted) {
            // The answer is the bucket's upper edge, which can lie above every lag seen, so the
            // maximum caps it: a single lag of 0.12 ms gives 0.12, not 0.15.
            return std::min(max_, static_cast<double>(i + 1) * kStepMs);
        }
    }
    // Reached with a fraction of 1, where seen can equal wanted but not pass it.
    return max_;
}

QJsonObject LagStats::toJson() const {
    QJsonArray histogram;
    // Sparse: pairs of bucket index and count.
    for (size_t i = 0; i < buckets_.size(); ++i) {
        if (buckets_[i] != 0) {
            histogram.append(QJsonArray{static_cast<qint64>(i), static_cast<qint64>(buckets_[i])});
        }
    }
    return QJsonObject{{"count", static_cast<qint64>(count_)}, {"sum", sum_}, {"max", max_}, {"histogram", histogram}};
}

LagStats LagStats::fromJson(const QJsonObject& object) {
    LagStats stats;
    stats.count_ = object["count"].toVariant().toLongLong();
    stats.sum_ = object["sum"].toDouble();
    stats.max_ = object["max"].toDouble();
    for (const QJsonValue& pair : object["histogram"].toArray()) {
        const int index = pair.toArray()[0].toInt();
        if (index >= 0 && index < kBuckets) {
            stats.buckets_[static_cast<size_t>(index)] = pair.toArray()[1].toVariant().toLongLong();
        }
    }
    return stats;
}

QJsonObject LagStats::summaryJson() const {
    return QJsonObject{
        {"events", static_cast<qint64>(count_)}, {"maxMs", max_}, {"meanMs", meanMs()}, {"p99Ms", percentileMs(0.99)}};
}

}  // namespace sim
