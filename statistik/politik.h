// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Boost.Math's policy for the limits and the plan: no promotion to long double, so that
// every machine gives the same bits, and no exception: a value out of range is NaN or
// infinity, which the callers check.
#pragma once

#include <boost/math/policies/policy.hpp>

namespace plenvokat::statistik {

using Politik = boost::math::policies::policy<
    boost::math::policies::promote_double<false>, boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>,
    boost::math::policies::rounding_error<boost::math::policies::ignore_error>>;

}  // namespace plenvokat::statistik
