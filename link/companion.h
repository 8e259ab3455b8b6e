// The companion files beside the command file: fixed names, each created once with one random
// command text.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace relay {

inline constexpr std::array<std::string_view, 30> file_names = {
    "1_buy.txt",          "sell.txt",          "order.txt",      "limit.txt",
    "stoploss.txt",       "3_takeprofit.txt",  "2_hedging.txt",  "3_leverage.txt",
    "margin.txt",         "spread.txt",        "pip.txt",        "lot.txt",
    "1_signal.txt",       "strategy.txt",      "2_trend.txt",    "1_breakout.txt",
    "resistance.txt",     "support.txt",       "volatility.txt", "position.txt",
    "riskmanagement.txt", "slippage.txt",      "liquidity.txt",  "execution.txt",
    "1_entry.txt",        "exit.txt",          "1_broker.txt",   "2_chart.txt",
    "indicator.txt",      "1_candlestick.txt",
};

inline constexpr std::array<std::string_view, 5> actions = {"buy", "long", "closelongshort", "sell",
                                                            "short"};

// Creates, in table order, each companion file that nothing exists for yet in directory, and
// announces it once it is closed. The first failure ends the step; the files before it stay.
void create_additional_files(const std::string& directory);

// A random action, a comma and a random number from 0.01 to 0.1 with two decimals.
std::string generate_random_content();

// The number in fixed point with two decimals and a full stop, rounded from its exact value.
std::string two_decimals(double value);

}  // namespace relay
