// Reading the program's text output back in the tests: the numbers of a
// line, and a Wilczynski table file (its header and its values row by row).
#pragma once

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.hpp"

namespace test_support {

// The numbers of a line (a D exponent read as E); empty when a word of it
// is not a number.
inline std::vector<double> numbers(std::string line)
{
    for (char& c : line)
        if (c == 'D') c = 'E';
    std::istringstream in(line);
    std::vector<double> v;
    for (std::string word; in >> word;) {
        char* end = nullptr;
        const double x = std::strtod(word.c_str(), &end);
        if (end == word.c_str() || *end != '\0') return {};
        v.push_back(x);
    }
    return v;
}

// What the values of a Wilczynski table are per: per steradian (the
// program's default) or per radian (sub-job 4's answer "rad").
enum class PerAngle { steradian, radian };

// The one rule by which the tests integrate a Wilczynski table over angle:
// the integral of one row of values on the columns first, first + step,
// ... [degree], by the trapezoid rule over the columns, a column at 0 or
// 180 degrees (where the table's grid folds) counting half; per steradian
// the sum of 2 pi sin(theta) dtheta v, per radian of dtheta v.
inline double angle_integral(const std::vector<double>& row, double first, double step, PerAngle per)
{
    constexpr double pi = std::numbers::pi;
    const double dtheta = step * pi / 180.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const double degrees = first + static_cast<double>(i) * step;
        const double weight = degrees == 0.0 || degrees == 180.0 ? 0.5 : 1.0;
        const double measure = per == PerAngle::steradian ? 2.0 * pi * std::sin(degrees * pi / 180.0) : 1.0;
        sum += weight * measure * dtheta * row[i];
    }
    return sum;
}

// A Wilczynski table file: its header and its values, row by row.
struct WilczynskiTable {
    double first {0.0}, last {0.0}, step {0.0};       // column angles [degree]
    double tkemin {0.0}, tkemax {0.0}, tke_step {0.0}; // rows [MeV]
    int columns {0};
    std::vector<double> values; // row after row

    explicit WilczynskiTable(const std::string& text)
    {
        std::vector<double> all;
        for (const std::string& line : split_lines(text))
            for (double x : numbers(line)) all.push_back(x);
        first = all.at(0), last = all.at(1), step = all.at(2);
        tkemin = all.at(3), tkemax = all.at(4), tke_step = all.at(5);
        columns = static_cast<int>(std::lround((last - first) / step)) + 1;
        values.assign(all.begin() + 6, all.end());
    }

    // The cross section of the table integrated over angle (angle_integral),
    // per TKE row [mb/MeV]: over solid angle for a table per steradian.
    std::vector<double> rows(PerAngle per = PerAngle::steradian) const
    {
        const auto n = static_cast<std::size_t>(columns);
        std::vector<double> integrals;
        for (std::size_t at = 0; at + n <= values.size(); at += n)
            integrals.push_back(angle_integral(std::vector<double>(values.begin() + static_cast<std::ptrdiff_t>(at),
                                                                   values.begin() + static_cast<std::ptrdiff_t>(at + n)),
                                               first, step, per));
        return integrals;
    }

    // The same integrated over TKE [mb].
    double integral(PerAngle per = PerAngle::steradian) const
    {
        double sum = 0.0;
        for (double r : rows(per)) sum += tke_step * r;
        return sum;
    }
};

} // namespace test_support
