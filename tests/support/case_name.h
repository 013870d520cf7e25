// Names the cases of a parameterised test after the `name` field of their parameter.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tarnwick::testing {

struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& parameter) const {
        return parameter.param.name;
    }
};

}  // namespace tarnwick::testing
