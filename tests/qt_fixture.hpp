#pragma once
// A clean system whose windows are real Qt widgets (offscreen).
#include <QApplication>

#include "fixture.hpp"
#include "platform/qt/qt_backend.hpp"
#include "qt_app.hpp"

namespace kr::test {

class QtSystemTest : public SystemTest {
protected:
    static void SetUpTestSuite() { startQt(); }
    void SetUp() override {
        SystemTest::SetUp();
        platform::Runtime::get().setBackend(&qt);
    }
    void TearDown() override {
        platform::Runtime::get().reset();
        platform::Runtime::get().setBackend(&ui);
        QApplication::processEvents();
        SystemTest::TearDown();
    }
    platform::QtBackend qt;
};

}  // namespace kr::test
