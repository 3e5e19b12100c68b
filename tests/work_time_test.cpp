// The employee name of the time stamps, its start-up question, the name dialogs and the break.
#include "fixture.hpp"
#include "library/aids/work_time.hpp"
#include "platform/database.hpp"
#include "services/time_stamp.hpp"
#include "services/user_drive.hpp"

namespace kr::test {

using namespace text::literals;
using Shown = platform::HeadlessBackend::Shown;

class WorkTime : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        g().gJuurenPolku = app() + "\\";
        fs::create_directories(root / "yritys");
        g().gYritys = "Yritys Oy";
        g().gYrityksenHakemisto = (root / "yritys").string() + "\\";
    }
    void TearDown() override {
        se_AikaleimaSulje();
        SystemTest::TearDown();
    }
    std::string nimitiedosto() { return readFile(platform::files::HostPath(fe_AikaleimaTyontekijanNimitiedosto())); }
    void kysyAina(bool paalla) {
        writeFile(platform::files::HostPath(fe_AikaleimaTyontekijakansio() + "ttkysymi.oma"),
                  std::string("chkKysyAinaUudelleen = ") + (paalla ? "1" : "0") + "\r\n");
    }
};

TEST_F(WorkTime, TheNameFileAndTheStartUpQuestion) {
    // First start: the folder and the file with "xx", no question even with the question on.
    se_AikaleimaKysyTyontekijamaaritys();
    EXPECT_EQ(nimitiedosto(), "xx\r\n");
    // The question off: the file is left alone.
    kysyAina(false);
    se_AikaleimaKysyTyontekijamaaritys();
    EXPECT_EQ(nimitiedosto(), "xx\r\n");
    frmTyontekijanNimenKysyminen().unload();
    // On: an empty answer is asked again until the user confirms it.
    kysyAina(true);
    ui.answerInput(std::string());
    ui.answerMsgBox(platform::mb::No);
    ui.answerInput(std::nullopt);  // cancelled: empty as well
    ui.answerMsgBox(platform::mb::Yes);
    se_AikaleimaKysyTyontekijamaaritys();
    EXPECT_EQ(nimitiedosto(), "\r\n");
    ASSERT_GE(ui.shown.size(), 2u);
    const auto& kysymys = ui.shown[ui.shown.size() - 1];
    EXPECT_EQ(kysymys.kind, Shown::MsgBox);
    EXPECT_EQ(kysymys.prompt, "Haluatko työntekijän nimen tyhjäksi?"_a);
    EXPECT_EQ(kysymys.prompt, "Haluatko ty\xF6ntekij\xE4n nimen tyhj\xE4ksi?") << "one byte per letter";
    ui.answerInput("MM");
    se_AikaleimaKysyTyontekijamaaritys();
    EXPECT_EQ(nimitiedosto(), "MM\r\n");
    EXPECT_EQ(ui.shown.back().title, "Aikaleiman työntekijä"_a);
    // The family's folder deleted: made again with "xx".
    frmTyontekijanNimenKysyminen().unload();
    fs::remove_all(platform::files::HostPath(fe_AikaleimaTyontekijakansio()));
    se_AikaleimaKysyTyontekijamaaritys();
    EXPECT_EQ(nimitiedosto(), "xx\r\n");
}

TEST_F(WorkTime, AUserDriveNotYetUsedIsMadeOnFirstStart) {
    // On a new machine the folder that stands in for the user's drive does not exist yet.
    platform::files::SetDriveRoot('c', root / "uusi" / "c");
    se_AikaleimaKysyTyontekijamaaritys();
    EXPECT_EQ(readFile(root / "uusi" / "c" / "kuverohk" / "ttnimi.oma"), "xx\r\n");
}

TEST_F(WorkTime, AFolderThatCannotBeMadeIsReportedWithTheStepToCheck) {
    // The user's drive is a folder under one that does not exist: making kuverohk fails (76).
    auto& asema = frmKayttajakohtainenLevyasema();
    asema.ctl("optHakemistopolku").setValue(1);
    asema.ctl("cboHakemistopolku").setText("C:\\puuttuva\\syvempi");
    std::string vaihe;
    ui.answerModal("frmPulma", [&vaihe](platform::Form& f) {
        vaihe = f.ctl("lblVaihe").caption();
        f.ctl("cmdOK").click();
    });
    se_AikaleimaKysyTyontekijamaaritys();
    asema.unload();
    EXPECT_EQ(vaihe, "Vaihe: Hakemistoa C:\\puuttuva\\syvempi\\kuverohk\\ttnimi.oma ei ehkä ole tai voitu luoda. "
                     "Tarkista!\n\nTarkista käyttäjäkohtainen levyasema valinnalla 'määritä / käyttäjäkohtainen "
                     "levyasema'"_a);
    EXPECT_NE(vaihe.find("ei ehk\xE4 ole"), std::string::npos) << "one byte per letter";
}

TEST_F(WorkTime, NameDialogs) {
    se_AikaleimaKysyTyontekijamaaritys();
    FrmTyontekijanNimi& nimi = frmTyontekijanNimi();
    nimi.show();
    EXPECT_EQ(nimi.ctl("txtTyontekijanNimi").text(), "xx");
    nimi.ctl("txtTyontekijanNimi").setText("Maija Meikäläinen"_a);
    nimi.ctl("cmdOK").click();
    EXPECT_FALSE(nimi.loaded());
    EXPECT_EQ(nimitiedosto(), "Maija Meikäläinen\r\n"_a);

    FrmTyontekijanNimenKysyminen& kysy = frmTyontekijanNimenKysyminen();
    kysy.show();
    EXPECT_EQ(kysy.ctl("chkKysyAinaUudelleen").value(), 0);
    kysy.ctl("chkKysyAinaUudelleen").setValue(1);
    kysy.ctl("cmdOK").click();
    EXPECT_NE(readFile(platform::files::HostPath(fe_AikaleimaTyontekijanKysymistiedosto())).find("chkKysyAinaUudelleen = 1"),
              std::string::npos);
    kysy.show();
    EXPECT_EQ(kysy.ctl("chkKysyAinaUudelleen").value(), 1) << "read back on the next load";
    kysy.ctl("cmdPeruuta").click();
}

TEST_F(WorkTime, ABreakEndsTheVisitAndStartsANewOne) {
    se_Aikaleima(g().gYritys, g().gYrityksenHakemisto, "alkoi");
    // No at the first question changes nothing.
    ui.answerMsgBox(platform::mb::No);
    se_AikaleimaTauko();
    platform::SetClock(vb::DateTime{vb::DateSerial(2024, 8, 27), 15, 0, 0});
    ui.answerMsgBox(platform::mb::Yes);
    ui.answerModal("frmTauko", [](platform::Form& f) {
        EXPECT_EQ(f.caption(), platform::AppTitle() + " - Yritys Oy - Tauko");
        platform::SetClock(vb::DateTime{vb::DateSerial(2024, 8, 27), 15, 30, 0});
        f.ctl("cmdLopetaTauko").click();  // No: the break goes on
        EXPECT_TRUE(f.loaded());
        f.ctl("cmdLopetaTauko").click();  // Yes: the break ends
        EXPECT_FALSE(f.loaded());
    });
    ui.answerMsgBox(platform::mb::No);
    ui.answerMsgBox(platform::mb::Yes);
    se_AikaleimaTauko();
    se_AikaleimaOdota();
    auto d = platform::db::Database::open((root / "yritys" / "aikleima.oma").string());
    auto rs = d->openTable("Aikaleima");
    ASSERT_EQ(rs->recordCount(), 2u);
    rs->moveFirst();
    EXPECT_EQ(rs->field("Alkoi"), "2024-08-27 14:03:05");
    EXPECT_EQ(rs->field("Päättyi"_a), "2024-08-27 15:00:00");
    rs->moveNext();
    EXPECT_EQ(rs->field("Alkoi"), "2024-08-27 15:30:00");
    EXPECT_FALSE(rs->field("Päättyi"_a).has_value());
}

}  // namespace kr::test
