// A year of daily station weather for the sample watershed from a fixed-seed stochastic
// weather generator (a first-order Markov chain for wet days, exponential wet-day amounts,
// autocorrelated temperature anomalies around smoothly interpolated monthly normals, and
// radiation from the extraterrestrial daily total and a sky transmissivity).
#pragma once

#include <string>
#include <vector>

namespace ostrel::cli {

// Monthly normals of the station that drives the generator.
struct StationNormals {
    const char* name;
    double latitude, longitude, elevation, referenceLongitude;
    double tmax[12], tmin[12];  // mean daily maximum and minimum, degrees C
    double precip[12];          // mm per month
    double wetDays[12];         // days with at least 0.2 mm
    double wind[12];            // mean wind speed, m/s
};

const StationNormals& SampleStationNormals();

struct SampleWeatherDay {
    int day;
    double tmax, tmin, tmean, dewPoint, precip;
    double radiation;  // daily global radiation, kJ/m2 (9999 = missing)
    double wind;       // m/s
};

// Days 1..365 from the normals and `seed`; the same seed gives the same year everywhere.
std::vector<SampleWeatherDay> GenerateSampleWeather(const StationNormals& normals,
                                                    unsigned long long seed);

// The station file text: the header line, then one line of 8 values per day.
std::string FormatStationFile(const StationNormals& normals,
                              const std::vector<SampleWeatherDay>& days);

// Mean air temperature of a day of year from the monthly normals.
double NormalMeanTemperature(const StationNormals& normals, int day);

}  // namespace ostrel::cli
