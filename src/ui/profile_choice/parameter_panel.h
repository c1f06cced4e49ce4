// The groups "Video Options" and "Audio Options" with the ten parameter combos. The combos mirror the
// profile's `ParameterCombos`; user changes go through the `ParameterEditor`, which checks and stores
// them (at once in the main window, held until OK in the output settings dialog).
#pragma once

#include "profiles/parameter_combos.h"
#include "profiles/parameter_rules.h"

#include <QWidget>
#include <array>

class QComboBox;
class QGroupBox;

namespace varno::ui {

// How a panel is laid out and captioned where it is used.
struct ParameterPanelLook
{
    // The two groups side by side (the main window) or one above the other (the settings dialog).
    Qt::Orientation Groups = Qt::Horizontal;
    // The zoom choices keep their design captions ("Full screen", "Letterbox", "Pan and Scan") once a
    // profile is loaded, instead of the profile captions the main window shows.
    bool DesignZoomCaptions = false;
};

class ParameterPanel : public QWidget
{
public:
    ParameterPanel(ParameterEditor& editor, QWidget* parent, ParameterPanelLook look = {});

    QComboBox* Combo(ParamCombo combo) const { return widgets_[static_cast<std::size_t>(combo)]; }
    QGroupBox* VideoGroup() const { return videoGroup_; }
    QGroupBox* AudioGroup() const { return audioGroup_; }
    const ParameterCombos& State() const { return combos_; }

    // Fills the combos for the editor's current profile.
    void Load();
    // "Default": the profile's default positions, stored as the user's choices.
    void RestoreDefaults();
    // The frame-size check, as when the field is left (the run commits the field this way).
    void CommitFrameSize();
    // Stores what every combo shows through the editor's handlers; false when a value was refused.
    bool StoreAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* CreateCombo(ParamCombo combo);
    void ConnectCombo(ParamCombo combo);
    void Picked(ParamCombo combo, int index);
    void Typed(ParamCombo combo, const QString& text);
    void RunChangeHandler(ParamCombo combo);
    bool FilterKey(ParamCombo combo, QObject* watched, QEvent* event);
    // Shows the state in the widgets without raising their change events.
    void ShowState();
    void ShowCombo(ParamCombo combo);
    void ApplyZoomCaptions();

    ParameterEditor& editor_;
    ParameterPanelLook look_;
    ParameterCombos combos_;
    std::array<QComboBox*, kParamComboCount> widgets_{};
    QGroupBox* videoGroup_ = nullptr;
    QGroupBox* audioGroup_ = nullptr;
};

} // namespace varno::ui
