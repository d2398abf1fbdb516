#pragma once
// How late events reach the plugin: a histogram of delays in steps of 0.05 ms, the largest
// delay and the count, mergeable across processes.

#include <QJsonObject>

#include <vector>

namespace sim {

class LagStats {
public:
    LagStats();

    void add(double lagMs);
    void merge(const LagStats& other);

    long long count() const { return count_; }
    double maxMs() const { return max_; }
    double meanMs() const { return count_ == 0 ? 0 : sum_ / static_cast<double>(count_); }
    double percentileMs(double fraction) const;

    QJsonObject toJson() const;  // with the histogram, for merging
    static LagStats fromJson(const QJsonObject& object);
    QJsonObject summaryJson() const;  // count, max, mean, p99 only

private:
    static constexpr double kStepMs = 0.05;
    static constexpr int kBuckets = 2000;  // up to 100 ms; later ones land in the last bucket

    std::vector<long long> buckets_;
    long long count_ = 0;
    double sum_ = 0;
    double max_ = 0;
};

}  // namespace sim
