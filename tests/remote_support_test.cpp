// Remote support: the batch file line by line, where the client is looked for, and what the
// user is told where the batch file cannot run.
#include "fixture.hpp"
#include "platform/shell.hpp"
#include "services/globals.hpp"
#include "services/remote_support.hpp"
#include "services/user_drive.hpp"

namespace kr::test {

using namespace text::literals;

class RemoteSupport : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        g().gJuurenPolku = app() + "\\";
        platform::SetProgramStarter([this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return result;
        });
    }
    void TearDown() override {
        platform::ResetShell();
        SystemTest::TearDown();
    }
    std::string batch() { return readFile(root / "app" / "kuvero-etatuki.bat"); }
    static std::string head() {
        return "@echo off\r\n"
               "@echo Hetki, suljetaan mahdolliset toiset TeamViewerit ...\r\n"
               "@echo (siksi tulee muutama turha ERROR)\r\n"
               "@title Avataan Kuvero etatuki ...\r\n"
               "@taskkill.exe /f /t /im TeamViewer.exe\r\n"
               "wmic process where \"name='TeamViewer.exe'\" delete\r\n"
               "@taskkill.exe /f /t /im TeamViewer_Service.exe\r\n"
               "@echo (tulee muutama turha ERROR)\r\n"
               "@taskkill.exe /f /t /im TeamViewer_Service.exe\r\n"
               "@echo (tulee muutama turha ERROR)\r\n"
               "@taskkill.exe /f /t /im TeamViewer_Service.exe\r\n";
    }
    std::vector<std::vector<std::string>> started;
    int result = platform::shell::Started;
};

TEST_F(RemoteSupport, TheBatchFileLineByLine) {
    // No client anywhere: the download page. A batch file does not run on this host, and the
    // user is told so each time.
    ui.answerMsgBox(platform::mb::OK);
    sremo_KaynnistaAsenna();
    EXPECT_EQ(batch(), head() + "start " + webSite() + "/lataa/etatuki/\r\n");

    // The client in the program folder; one in the family's folder beside it wins.
    writeFile(root / "app" / "etatuki.exe", "x");
    ui.answerMsgBox(platform::mb::OK);
    sremo_KaynnistaAsenna();
    const std::string omassa = app() + "\\etatuki.exe";
    EXPECT_EQ(batch(), head() + "@choice /C ke /N /D k /T 1 /M hetki\r\n@echo Hetki, kaynnistetaan Kuvero etatuki ...\r\n" +
                           omassa + "\r\n");
    fs::create_directories(root / "kuverohk");
    writeFile(root / "kuverohk" / "etatuki.exe", "x");
    EXPECT_EQ(sremo_Asiakas(), root.string() + "\\kuverohk\\etatuki.exe");
}

TEST_F(RemoteSupport, HostedDesktopClientOnTheUserDrive) {
    fs::create_directories(root / "z" / "kuverohk");
    writeFile(root / "z" / "kuverohk" / "pilvi.oma", "vx\r\n");
    writeFile(root / "app" / "etatuki.exe", "x");
    ASSERT_EQ(fe_pilvi(1), "vx");
    const std::string asema = fe_LokaaliLevyasema();
    // Not on the user's drive: the client beside the program stays.
    EXPECT_EQ(sremo_Asiakas(), app() + "\\etatuki.exe");
    writeFile(platform::files::HostPath(asema + "\\kuverohk\\etatuki.exe"), "x");
    EXPECT_EQ(sremo_Asiakas(), asema + "\\kuverohk\\etatuki.exe");
    // Found there, the folder beside the program folder is not tried.
    fs::create_directories(root / "kuverohk");
    writeFile(root / "kuverohk" / "etatuki.exe", "x");
    EXPECT_EQ(sremo_Asiakas(), asema + "\\kuverohk\\etatuki.exe");
}

TEST_F(RemoteSupport, WhereABatchFileCannotRunTheUserIsTold) {
    result = platform::shell::NoAssociation;
    ui.answerMsgBox(platform::mb::OK);
    sremo_KaynnistaAsenna();
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().title, "ETÄTUKI"_a);
    EXPECT_NE(ui.shown.back().prompt.find(app() + "/kuvero-etatuki.bat"), std::string::npos);
    EXPECT_NE(ui.shown.back().prompt.find("(.bat)"), std::string::npos);
    EXPECT_TRUE(fs::exists(root / "app" / "kuvero-etatuki.bat")) << "written all the same";

    // A program folder that cannot take the file is a reported problem, and nothing runs.
    started.clear();
    platform::SetAppLocation((root / "puuttuu").string(), "kuvero-muistio");
    resetAppPathCache();
    std::string shown;
    answerProblem(&shown);
    sremo_KaynnistaAsenna();
    EXPECT_NE(shown.find("Kutsurivi      9201"), std::string::npos) << shown;
    EXPECT_TRUE(started.empty());
}

}  // namespace kr::test
