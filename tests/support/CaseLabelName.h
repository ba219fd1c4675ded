#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// Names a value-parameterised case after the label of its parameter
// (a `const char *label` member): letters and digits kept, anything else '_'.
struct CaseLabelName {
    template <typename P> std::string operator()(const ::testing::TestParamInfo<P> &info) const {
        std::string name;
        for (const char *p = info.param.label; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    }
};
