#include "SampleWeather.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "climate/StationRecords.h"

namespace ostrel::cli {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMonthStart[13] = {1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

// splitmix64: a small generator whose sequence is fixed by its definition, unlike the
// distributions of the standard library, so the sample is identical on every platform.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return ((Next() >> 11) + 0.5) * (1.0 / 9007199254740992.0); }
    double Normal() {  // Box-Muller, one value per call
        const double u1 = Uniform(), u2 = Uniform();
        return std::sqrt(-2 * std::log(u1)) * std::cos(2 * kPi * u2);
    }

private:
    uint64_t state_;
};

int MonthOf(int day) {
    int m = 0;
    while (m < 11 && day >= kMonthStart[m + 1]) ++m;
    return m;
}

// A monthly value interpolated linearly between mid-month points (cyclic over the year).
double Daily(const double (&monthly)[12], int day) {
    auto mid = [](int m) { return (kMonthStart[m] + kMonthStart[m + 1] - 1) / 2.0; };
    int m = MonthOf(day);
    int a = day < mid(m) ? m - 1 : m;
    int b = a + 1;
    double ma = a < 0 ? mid(11) - 365 : mid(a);
    double mb = b > 11 ? mid(0) + 365 : mid(b);
    const double w = (day - ma) / (mb - ma);
    return monthly[(a + 12) % 12] * (1 - w) + monthly[b % 12] * w;
}

// Extraterrestrial daily radiation on a horizontal surface, MJ/m2 (FAO-56, eq. 21).
double ExtraterrestrialRadiation(double latitudeDegrees, int day) {
    const double phi = latitudeDegrees * kPi / 180;
    const double dr = 1 + 0.033 * std::cos(2 * kPi * day / 365);
    const double delta = 0.409 * std::sin(2 * kPi * day / 365 - 1.39);
    const double ws = std::acos(std::clamp(-std::tan(phi) * std::tan(delta), -1.0, 1.0));
    return 24 * 60 / kPi * 0.0820 * dr *
           (ws * std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::sin(ws));
}

}  // namespace

const StationNormals& SampleStationNormals() {
    // Ottawa CDA, Ontario (climate ID 6105976), Canadian Climate Normals 1981-2010 of
    // Environment and Climate Change Canada; rounded. Wind from the nearby Ottawa
    // Macdonald-Cartier International Airport normals.
    static const StationNormals normals = {
        "Ottawa CDA, Ontario, Canada (climate ID 6105976)",
        45.383, -75.717, 79.0, -75.0,
        {-5.8, -3.1, 2.6, 11.3, 18.9, 24.0, 26.6, 25.4, 20.6, 12.9, 5.2, -2.2},
        {-14.8, -12.6, -6.6, 0.6, 7.1, 12.3, 15.1, 14.0, 9.6, 3.2, -2.1, -10.0},
        {62.8, 49.7, 56.9, 71.1, 86.4, 92.8, 91.9, 85.6, 90.0, 85.8, 81.9, 69.2},
        {16, 12, 13, 12, 13, 13, 12, 11, 12, 13, 14, 15},
        {4.4, 4.4, 4.4, 4.4, 4.0, 3.6, 3.3, 3.1, 3.3, 3.7, 4.1, 4.2},
    };
    return normals;
}

double NormalMeanTemperature(const StationNormals& normals, int day) {
    return (Daily(normals.tmax, day) + Daily(normals.tmin, day)) / 2;
}

std::vector<SampleWeatherDay> GenerateSampleWeather(const StationNormals& normals,
                                                    unsigned long long seed) {
    Random random(seed);
    std::vector<SampleWeatherDay> days;
    days.reserve(365);
    bool wet = false;
    double anomaly = 0;  // shared by maximum and minimum: warm and cold spells
    constexpr double kPersistence = 0.35;
    for (int d = 1; d <= 365; ++d) {
        const int m = MonthOf(d);
        const int monthDays = kMonthStart[m + 1] - kMonthStart[m];
        const double wetFraction = normals.wetDays[m] / monthDays;
        const double pWet = wet ? wetFraction + kPersistence * (1 - wetFraction)
                                : wetFraction * (1 - kPersistence);
        wet = random.Uniform() < pWet;
        SampleWeatherDay w{};
        w.day = d;
        const double meanAmount = normals.precip[m] / normals.wetDays[m];
        w.precip = wet ? std::round(-meanAmount * std::log(random.Uniform()) * 10) / 10 : 0.0;
        if (w.precip <= 0) wet = false;

        anomaly = 0.65 * anomaly + 2.6 * random.Normal();
        const double range = Daily(normals.tmax, d) - Daily(normals.tmin, d);
        w.tmax = Daily(normals.tmax, d) + anomaly - (wet ? 0.25 * range : 0.0) +
                 0.8 * random.Normal();
        w.tmin = Daily(normals.tmin, d) + anomaly + (wet ? 0.15 * range : 0.0) +
                 0.8 * random.Normal();
        if (w.tmin > w.tmax - 1) w.tmin = w.tmax - 1;
        w.tmax = std::round(w.tmax * 10) / 10;
        w.tmin = std::round(w.tmin * 10) / 10;
        w.tmean = std::round((w.tmax + w.tmin) * 5) / 10;
        w.dewPoint = std::round((w.tmin - (wet ? 0.3 : 1.8) + 0.7 * random.Normal()) * 10) / 10;

        const double transmissivity =
            std::clamp((wet ? 0.32 : 0.68) + 0.08 * random.Normal(), 0.12, 0.78);
        w.radiation = std::round(ExtraterrestrialRadiation(normals.latitude, d) *
                                 transmissivity * 1000);
        w.wind = std::round(std::max(0.3, normals.wind[m] * (1 + 0.35 * random.Normal())) * 10) /
                 10;
        days.push_back(w);
    }
    // A few gaps, as real station records have, so the sample exercises the missing-value
    // rules of the interpolation: two days without dew point, one without radiation, one
    // without wind.
    days[95].dewPoint = kMissingDewPoint;
    days[200].dewPoint = kMissingDewPoint;
    days[176].radiation = kMissingRadiation;
    days[189].wind = -1;
    return days;
}

std::string FormatStationFile(const StationNormals& normals,
                              const std::vector<SampleWeatherDay>& days) {
    std::string text;
    char line[160];
    std::snprintf(line, sizeof line, "%.3f %.3f %.1f %.1f\n", normals.latitude,
                  normals.longitude, normals.elevation, normals.referenceLongitude);
    text += line;
    for (const auto& w : days) {
        std::snprintf(line, sizeof line, "%d\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.0f\t%.1f\n", w.day,
                      w.tmax, w.tmin, w.tmean, w.dewPoint, w.precip, w.radiation, w.wind);
        text += line;
    }
    return text;
}

}  // namespace ostrel::cli
