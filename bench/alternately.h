#pragma once

#include <utility>

// Runs the program's pass and its baseline's, swapping which goes first each time, so that neither
// always inherits the other's dirty pages, warm caches or the machine's moment. Gives the two times,
// the program's first.
template <class Ours, class Plain>
std::pair<double, double> alternately(bool& oursFirst, Ours ours, Plain plain) {
    oursFirst = !oursFirst;
    if (oursFirst) {
        const double o = ours();
        return {o, plain()};
    }
    const double b = plain();
    return {ours(), b};
}
