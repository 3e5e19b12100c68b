#pragma once
// ISO 3166 country codes with their Finnish names, and the dialog in which the user picks a
// country. The codes are the alpha-2 ones except Greece "EL" and the United Kingdom "UK",
// the forms the EU uses and the family's registers hold.
#include <optional>
#include <string>
#include <string_view>

#include "platform/forms.hpp"

namespace kr {

// Operation omitted: the Finnish name of the country whose code the text begins with
// (spaces around it and case do not matter): "fi" and "Finland" give "Suomi". An unknown
// code comes back upper-cased with " (tunnistamaton)" behind it.
// Operation "3": the code the user picks in the country dialog, "" when the dialog was
// cancelled or closed (gPeruttu tells a cancel). Any other operation: "".
std::string fe_ISOMaa(std::string_view koodi, std::optional<std::string_view> toiminto = std::nullopt);

// Opens the ISO 3166 code list in the browser.
void SEPA_NaytaISOMaakoodit();

// The country chooser: one "name code" item per country in table order.
class FrmMaakoodi : public platform::Form {
public:
    FrmMaakoodi() : Form("frmMaakoodi") {}

protected:
    void design() override;
    void onLoad() override;
};

FrmMaakoodi& frmMaakoodi();

}  // namespace kr
