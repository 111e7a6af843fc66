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

    // The cross section of the table per steradian integrated over solid
    // angle, per TKE row: the sum of 2 pi sin(theta) dtheta v [mb/MeV].
    std::vector<double> rows() const
    {
        constexpr double pi = std::numbers::pi;
        const double dtheta = step * pi / 180.0;
        std::vector<double> row(values.size() / static_cast<std::size_t>(columns), 0.0);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double theta = (first + static_cast<double>(i % columns) * step) * pi / 180.0;
            row[i / static_cast<std::size_t>(columns)] += 2.0 * pi * std::sin(theta) * dtheta * values[i];
        }
        return row;
    }

    // The same integrated over TKE [mb].
    double integral() const
    {
        double sum = 0.0;
        for (double r : rows()) sum += tke_step * r;
        return sum;
    }
};

} // namespace test_support
