#pragma once
// The editor window: one document per window, with its search bar, status line and the
// message labels through which windows drive each other.
// editor/ is a program: it includes editor/, library/, services/, platform/ and text/, never Qt
// (its windows are drawn by the backend its main picks) nor the other programs.
#include <cstdint>
#include <memory>
#include <string>

#include "editor/document.hpp"
#include "editor/journal.hpp"
#include "platform/forms.hpp"
#include "platform/services.hpp"

namespace kr {

class FrmKuveroMuistio : public platform::Form {
public:
    FrmKuveroMuistio() : Form("frmKuveroMuistio") {}

    // Per-window state.
    std::string mPolku;        // the document's path; empty for an unnamed document
    std::string mTila;         // the last file action, shown at the end of the status line
    editor::Tallennettu mTallennettu;  // the text as last loaded, saved, cleared or copied in
    editor::Tiedostomuoto mMuoto;      // the document's encoding and line breaks
    bool mUtf8Kysytty = false;         // whether the user was asked to make this text UTF-8
    // The recovery journal of the unsaved edits (none when the state folder is out of reach).
    std::unique_ptr<editor::Palautusjournaali> mJournaali;
    std::int16_t mEtsintaSuunta = 0;
    std::int16_t mKeskitysVuoro = 0;
    std::string mVersioteksti;
    platform::CommonDialog CommonDialog1;

    platform::Control& teksti() { return ctl("txtKuveroMuistio"); }

    void levylta(const std::string& path);
    // The file the command line named when it could not be loaded: a file that does not exist
    // yet becomes this window's new document under that name; one that cannot be read is said,
    // with its reason, and the window stays untitled.
    void komentorivinTiedosto(const std::string& path);
    bool jatketaanko();
    void otsikkorivi();
    void alaohje();

    // Commands, as the menus and buttons run them.
    void mnuUusi_Click();
    void mnuUusiIkkuna_Click();
    void mnuMonista_Click();
    void mnuSuljeKaikki_Click();
    void mnuTietojaKuveroMuistiosta_Click();
    void cmdKeskitaIkkuna_Click();
    void mnuAvaa_Click();
    void mnuTallenna_Click();
    void mnuTallennaNimella_Click();
    void cmdEtsi_Click(int index);
    void cmdKorvaa_Click();
    void cmdSuurennaFontti_Click();
    void cmdPienennaFontti_Click();
    void mnuKopioi_Click();
    void mnuLiita_Click();
    void mnuUTF8toANSI_Click();

    // A character the document's encoding lacks was typed or pasted (its UTF-8): asks once
    // whether to make the document UTF-8; true when it is UTF-8 now. Otherwise it beeps and
    // says in the status line how to keep such characters.
    bool vieraitaMerkkeja(std::string_view utf8);
    // The document's text in another form: its bytes converted (UTF-8 to ANSI only when every
    // character has an ANSI byte) and its line breaks made one form. Returns false, having
    // said why, when it cannot be done.
    bool vaihdaMuoto(const editor::Tiedostomuoto& uusi);
    // The document's form, in the store and here.
    void asetaMuoto(const editor::Tiedostomuoto& muoto);

    // The text as it is now becomes the journal's starting point (after a load, a save, a new
    // document): the edits recorded so far are no longer needed.
    void aloitaJournaali();
    // Offers the text of every editor that ended without saving it (a kill, a crash, a power
    // loss), one question for each: a file's text in a window of its own, untitled texts too.
    void palautaKeskeneraiset();

protected:
    void design() override;
    void onLoad() override;
    void onQueryUnload(bool& cancel) override;
    void onUnload() override;
    void onResize() override;
    void onKeyDown(int& keyCode, int shift) override;

private:
    static constexpr int kTyokalurivinKorkeus = 400;  // the toolbar's row, in twips
    int asetteleTyokalurivi(int leveys);
    void etsi(int suunta);
    void tallennaPaikka();
    void kirjoita(const std::string& polku);
    void kirjoitaTiedostoon(const std::string& polku);
    void merkitseTallennetuksi();
    // Whole-text changes that are no edits of the user's (a load) are not journaled.
    bool mJournaloi = true;
    struct EiJournaloida {
        FrmKuveroMuistio& f;
        bool oli;
        explicit EiJournaloida(FrmKuveroMuistio& ff) : f(ff), oli(ff.mJournaloi) { f.mJournaloi = false; }
        ~EiJournaloida() { f.mJournaloi = oli; }
    };
    // Opens a recovered journal's text in this window; false (having said why) when it no
    // longer fits its file.
    bool palauta(const editor::LoydettyJournaali& j);
};

// The first editor window (the one start-up shows).
FrmKuveroMuistio& frmKuveroMuistio();
// A new editor window, not yet loaded.
std::shared_ptr<FrmKuveroMuistio> uusiMuistio();

}  // namespace kr
