#ifndef KORVANTI_TESTS_SUPPORT_LOGCAPTURE_H
#define KORVANTI_TESTS_SUPPORT_LOGCAPTURE_H

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"

namespace korvanti_test {

/** Collects the lines a log server writes at the chosen priorities. */
class LogCapture {
public:
    LogCapture(const boost::shared_ptr<zeitgeist::LogServer>& log, unsigned mask);
    ~LogCapture();

    /** Every complete line written so far (line ends removed). */
    std::vector<std::string> Lines() const;
    std::string Text() const { return mStream.str(); }
    bool Contains(const std::string& piece) const {
        return Text().find(piece) != std::string::npos;
    }
    void Clear() { mStream.str(""); }

private:
    boost::shared_ptr<zeitgeist::LogServer> mLog;
    std::ostringstream mStream;
};

/** Fails the test once for each line of errors that holds none of the announced pieces. */
void ExpectOnlyAnnouncedErrors(const LogCapture& errors, const std::vector<std::string>& announced);

/**
 * A fixture with a fresh core whose error log is watched: a test fails on any error line it did
 * not announce with ExpectErrorLine (a piece of the line's text).
 */
class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void ExpectErrorLine(const std::string& piece) { mExpected.push_back(piece); }
    /** The error lines logged so far, those still held by the log server included. */
    std::size_t ErrorLineCount();

    boost::shared_ptr<zeitgeist::Core> mCore;
    std::unique_ptr<LogCapture> mErrors;
    std::unique_ptr<LogCapture> mNormal;

private:
    std::vector<std::string> mExpected;
};

}  // namespace korvanti_test

#endif
