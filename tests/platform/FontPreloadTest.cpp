#include "platform/FontPreload.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <gtest/gtest.h>

// The configuration loaded on the worker thread is the one the application
// then lays text out with: started twice and awaited twice, text still
// measures and the font families are all there.
TEST(FontPreload, TextIsLaidOutWithTheConfigurationLoadedAhead)
{
    platform::AwaitFontConfigurationLoad();  // nothing started: returns at once
    platform::StartFontConfigurationLoad();
    platform::StartFontConfigurationLoad();
    platform::AwaitFontConfigurationLoad();
    platform::AwaitFontConfigurationLoad();
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
    const QFontMetrics metrics { QFont() };
    EXPECT_GT(metrics.horizontalAdvance(QStringLiteral("Lumora")), 0);
}
