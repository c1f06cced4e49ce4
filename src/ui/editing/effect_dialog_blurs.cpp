// The effect dialog's blur page: the job's blurred areas, each placed with the rectangle tracker over the
// preview, which draws them as the run will.
#include "base/time_argument.h"
#include "player/display_fit.h"
#include "render/blur_areas.h"
#include "ui/editing/effect_dialog.h"
#include "ui/editing/rectangle_tracker.h"
#include "ui/preview/player_controls.h"
#include "ui/preview/video_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

namespace varno::ui {

namespace {

// Index of the blur tab, the fourth tab the constructor adds.
constexpr int kBlurPage = 3;
// The tracker's outline lies this far in from its edges.
constexpr int kTrackerInset = 2;
// A new area: a quarter of each side, in the middle of the picture.
constexpr int kNewAreaDivisor = 4;

QString KindText(BlurKind kind)
{
    return kind == BlurKind::Pixelate ? "Pixelate" : "Blur";
}

QString AreaText(const BlurArea& area)
{
    // Example: a Gaussian area of strength 5 at 10,20 sized 100 by 50 reads "Blur 5: 10,20  100 x
    // 50". The time range is added only when the area starts after 0 or ends before the file's
    // end.
    QString text = QString("%1 %2: %3,%4  %5 x %6")
                       .arg(KindText(area.Kind))
                       .arg(area.Strength)
                       .arg(area.X)
                       .arg(area.Y)
                       .arg(area.W)
                       .arg(area.H);
    if (area.From > 0 || area.To != kBlurToEnd)
        text += "  " + PreviewTimeText(area.From) + " - " +
                (area.To == kBlurToEnd ? QString("end") : PreviewTimeText(area.To));
    return text;
}

// The area's rectangle on the preview panel, where the source's picture lies at `picture`.
QRect AreaOnPanel(const BlurArea& area, QRect picture, int frameWidth, int frameHeight)
{
    // Callers pass a non-empty picture and positive frame sizes. Example: a 1920-wide frame shown
    // 384 wide gives scaleX 0.2, so X 960 lands 192 pixels into the picture. Width and height stay
    // at least 1, so a tiny area still shows.
    const double scaleX = static_cast<double>(picture.width()) / frameWidth;
    const double scaleY = static_cast<double>(picture.height()) / frameHeight;
    return {picture.x() + static_cast<int>(std::lround(area.X * scaleX)),
            picture.y() + static_cast<int>(std::lround(area.Y * scaleY)),
            std::max(1, static_cast<int>(std::lround(area.W * scaleX))),
            std::max(1, static_cast<int>(std::lround(area.H * scaleY)))};
}

} // namespace

int EffectDialog::SelectedBlur() const
{
    const int row = blurList_->currentRow();
    // -1 when nothing is selected or when the list's row has no area.
    return row >= 0 && row < static_cast<int>(blurs_.size()) ? row : -1;
}

void EffectDialog::ShowBlurList()
{
    // The row is remembered before the list is cleared. While showingBlur_ is set,
    // ShowSelectedBlur returns at once if it runs during the rebuild; the explicit call below then
    // shows the result once.
    const int selected = blurList_->currentRow();
    showingBlur_ = true;
    blurList_->clear();
    for (const BlurArea& area : blurs_)
        blurList_->addItem(AreaText(area));
    showingBlur_ = false;
    if (!blurs_.empty())
        blurList_->setCurrentRow(std::clamp(selected, 0, static_cast<int>(blurs_.size()) - 1));
    ShowSelectedBlur();
}

void EffectDialog::ShowSelectedBlur()
{
    if (showingBlur_)
        return;
    const int selected = SelectedBlur();
    const bool any = selected >= 0;
    for (QWidget* control : std::initializer_list<QWidget*>{removeBlur_, blurKind_, blurFrom_, blurTo_})
        control->setEnabled(any);
    EnableSliderRow(blurStrength_, any);
    blurMessage_->clear();
    if (any) {
        const BlurArea& area = blurs_[static_cast<std::size_t>(selected)];
        // Filling the controls with showingBlur_ set keeps BlurControlsChanged from writing them
        // back into the area.
        showingBlur_ = true;
        blurKind_->setCurrentIndex(area.Kind == BlurKind::Pixelate ? 1 : 0);
        blurStrength_->setValue(area.Strength);
        blurFrom_->setText(PreviewTimeText(area.From));
        // An area lasting to the end shows an empty To field, which TakeBlurTimes reads back as
        // kBlurToEnd.
        blurTo_->setText(area.To == kBlurToEnd ? QString() : PreviewTimeText(area.To));
        showingBlur_ = false;
    }
    PlaceBlurTracker();
}

void EffectDialog::AddBlur()
{
    // New areas are sized from the frame, so none can be added before FileOpened.
    if (frameWidth_ <= 0 || frameHeight_ <= 0) {
        blurMessage_->setText("The areas can be placed once the preview shows the picture.");
        return;
    }
    BlurArea area;
    // Example: a 1920 by 1080 frame gives a 480 by 270 area at 720,405.
    area.W = std::max(1, frameWidth_ / kNewAreaDivisor);
    area.H = std::max(1, frameHeight_ / kNewAreaDivisor);
    area.X = (frameWidth_ - area.W) / 2;
    area.Y = (frameHeight_ - area.H) / 2;
    blurs_.push_back(area);
    ShowBlurList();
    blurList_->setCurrentRow(static_cast<int>(blurs_.size()) - 1);
    ValuesChanged();
}

void EffectDialog::RemoveBlur()
{
    const int selected = SelectedBlur();
    if (selected < 0)
        return;
    blurs_.erase(blurs_.begin() + selected);
    ShowBlurList();
    ValuesChanged();
}

bool EffectDialog::TakeBlurTimes(BlurArea& area)
{
    // Both fields are trimmed; an empty To means the area lasts to the end.
    const std::optional<std::int64_t> from = ParseTimeArgument(blurFrom_->text().trimmed().toStdString());
    const QString toText = blurTo_->text().trimmed();
    const std::optional<std::int64_t> to =
        toText.isEmpty() ? std::optional(kBlurToEnd) : ParseTimeArgument(toText.toStdString());
    if (!from || !to) {
        blurMessage_->setText("A time is seconds (12.5) or [[hh:]mm:]ss[.mmm] (1:02:03.250); an empty To "
                              "lasts to the end.");
        return false;
    }
    // A To equal to From is refused as well.
    if (*to != kBlurToEnd && *to <= *from) {
        blurMessage_->setText("To must come after From.");
        return false;
    }
    // An area starting after the last picture would never be drawn: surely a mistyped time.
    if (fileDuration_ > 0 && *from >= fileDuration_) {
        blurMessage_->setText("From must come before the end of the file (" + PreviewTimeText(fileDuration_) +
                              ").");
        return false;
    }
    area.From = *from;
    area.To = *to;
    return true;
}

void EffectDialog::BlurControlsChanged()
{
    const int selected = SelectedBlur();
    if (showingBlur_ || selected < 0)
        return;
    BlurArea& area = blurs_[static_cast<std::size_t>(selected)];
    blurMessage_->clear();
    area.Kind = blurKind_->currentIndex() == 1 ? BlurKind::Pixelate : BlurKind::Gaussian;
    area.Strength = blurStrength_->value();
    // Kind and strength are stored even when the typed times are refused; the area then keeps its
    // earlier times and the message says why.
    TakeBlurTimes(area);
    blurList_->item(selected)->setText(AreaText(area));
    ValuesChanged();
}

QRect EffectDialog::PictureOnPanel() const
{
    if (frameWidth_ <= 0 || frameHeight_ <= 0)
        return {};
    // Example: a 1920 by 1080 frame gives an aspect of about 1.78, which FitIntoArea places within
    // the panel's current size.
    const double aspect = static_cast<double>(frameWidth_) / frameHeight_;
    const DisplayRect fitted = FitIntoArea(aspect, panel_->width(), panel_->height());
    return {fitted.Left, fitted.Top, fitted.Width, fitted.Height};
}

// The tracker shows the selected area on the blur page only, where it can be dragged.
void EffectDialog::PlaceBlurTracker()
{
    const int selected = SelectedBlur();
    const QRect picture = PictureOnPanel();
    // The tracker is hidden when nothing is selected, before the frame size is known, or on any
    // page but the blur page.
    if (selected < 0 || picture.isEmpty() || pages_->currentIndex() != kBlurPage) {
        blurTracker_->hide();
        return;
    }
    const QRect shown =
        AreaOnPanel(blurs_[static_cast<std::size_t>(selected)], picture, frameWidth_, frameHeight_);
    // The tracker is widened by kTrackerInset on each side so its inset outline lies on the area
    // itself.
    blurTracker_->setGeometry(shown.adjusted(-kTrackerInset, -kTrackerInset, kTrackerInset, kTrackerInset));
    blurTracker_->show();
    // Raised so it stays above its sibling widgets, including the panel.
    blurTracker_->raise();
}

// The tracker's rectangle back in source pixels. What reaches past the picture is cut when drawn; a
// rectangle with no pixel on the picture is refused and the tracker goes back to the area.
void EffectDialog::BlurTracked(const QRect& trackRect)
{
    const int selected = SelectedBlur();
    const QRect picture = PictureOnPanel();
    if (selected < 0 || picture.isEmpty())
        return;
    // Panel pixels go back to frame pixels, the inverse of AreaOnPanel's scale: with 1920 shown
    // 384 wide, each panel pixel is 5 source pixels.
    const double scaleX = static_cast<double>(frameWidth_) / picture.width();
    const double scaleY = static_cast<double>(frameHeight_) / picture.height();
    BlurArea moved = blurs_[static_cast<std::size_t>(selected)];
    // A rectangle only moved keeps its size: the preview's pixels are coarser than the source's.
    const bool sized = trackRect.size() != AreaOnPanel(moved, picture, frameWidth_, frameHeight_).size();
    moved.X = static_cast<int>(std::lround((trackRect.x() - picture.x()) * scaleX));
    moved.Y = static_cast<int>(std::lround((trackRect.y() - picture.y()) * scaleY));
    // Example: a width of 483 shows as 97 panel pixels, which would come back as 485, so a plain
    // move keeps 483.
    if (sized) {
        moved.W = std::max(1, static_cast<int>(std::lround(trackRect.width() * scaleX)));
        moved.H = std::max(1, static_cast<int>(std::lround(trackRect.height() * scaleY)));
    }
    // The area is kept only if part of it lies on the picture; otherwise the stored area is left
    // alone and the tracker is put back on it.
    if (ClipToPicture(moved, frameWidth_, frameHeight_).Empty()) {
        blurMessage_->setText("The rectangle lies outside the picture.");
        PlaceBlurTracker();
        return;
    }
    blurMessage_->clear();
    blurs_[static_cast<std::size_t>(selected)] = moved;
    blurList_->item(selected)->setText(AreaText(moved));
    ValuesChanged();
}

} // namespace varno::ui
