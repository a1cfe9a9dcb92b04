#pragma once
// A null-device GUI with the scroll-bar pictures on disk: 16 x 16 arrows, a 16 x 24 thumb (24 x 16
// across) and 16 x 16 track tiles, under a "UI" folder searched as the game searches it.

#include "gui/manager/guiManager.h"
#include "services/files/qwFileManager.h"
#include "tests/gui/drawing/DrawingTestUtil.h"

#include <string>

namespace scrolltest {

class ScrollTest : public bftest::DrawingTest
{
protected:
    void SetUp() override
    {
        bftest::DrawingTest::SetUp();
        scene.Gui().Initialize();
        for (const char* arrow : {"Up", "Down", "Left", "Right"})
            for (const char* state : {"N", "R", "C"})
                WriteBmp(std::string("UI_Scroll") + arrow + "Arrow_" + state + ".bmp", 16, 16);
        WriteBmp("UI_ScrollSlider_N.bmp", 16, 24);
        WriteBmp("UI_ScrollHSlider_N.bmp", 24, 16);
        WriteBmp("UI_ScrollBack.bmp", 16, 16);
        WriteBmp("UI_ScrollHBack.bmp", 16, 16);
        ui = dir.Str() + "/UI";
        qwFileManager::GetInstance()->AddSearchPath(ui);
    }
    void TearDown() override { qwFileManager::GetInstance()->RemoveOneSearchPath(ui); }

    void WriteBmp(const std::string& name, int width, int height)
    {
        bftest::BmpSpec spec;
        spec.width = width;
        spec.height = height;
        spec.pixels.assign(static_cast<std::size_t>(width * height * 3), 0x80);
        dir.Write("UI/" + name, bftest::MakeBmp(spec));
    }

    std::string ui;
};

} // namespace scrolltest
