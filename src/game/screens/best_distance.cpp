#include "game/screens/best_distance.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/base/float_text.h"
#include "engine/core/transform_tweens.h"
#include "game/common/settings_keys.h"
#include "game/run/progress_bar.h"

namespace sf::game {

namespace {

// The run distance counts from this X (the distance bar's offset).
constexpr float kStartX = 7.9f;
constexpr float kPopScale = 1.35f;
constexpr float kPopTime = 0.15f;

// Shows a label grown for a moment, so that a change is noticed.
void pop(Text& label) {
  GameObject& g = label.gameObject();
  g.setLocalScale({kPopScale, kPopScale, 1.0f});
  tweenScale(g, {1.0f, 1.0f, 1.0f}, kPopTime * 2.0f);
}

// `prefix` then `value` into `out`, in the room it has (no allocation for a
// short text).
void writeNumber(std::string& out, const char* prefix, std::int32_t value, const char* suffix) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.assign(prefix);
  out.append(digits, end);
  out.append(suffix);
}

}  // namespace

void BestDistance::fields(FieldVisitor& v) {
  field(v, "progressBar", progressBar);
  field(v, "marker", marker);
  field(v, "tick", tick);
  field(v, "tickImage", tickImage);
  field(v, "passedColor", passedColor);
  field(v, "roadText", roadText);
  field(v, "goalText", goalText);
  field(v, "resultPanel", resultPanel);
  field(v, "newBest", newBest);
  field(v, "bestText", bestText);
}

std::int32_t BestDistance::TenthsOf(float length) {
  const double tenths = std::round(static_cast<double>(length) * 10.0);
  if (!(tenths > 0.0)) return 0;
  if (tenths >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(tenths);
}

// Read when the scene loads; the texts that show it are made now, not in a
// frame of play.
void BestDistance::onCreate() {
  if (storedAsText(keys::BestDistance)) {
    best_ = mendTextKey(keys::BestDistance, keys::BestDistance.fallback);
  } else {
    const std::int32_t stored = readKey(keys::BestDistance);
    best_ = stored >= 0 ? stored : mendKey(keys::BestDistance, stored, keys::BestDistance.fallback, "is below 0");
  }
  if (Image* image = tickImage.get()) tickColor_ = image->color;
  if (GameObject* m = marker.get()) m->setActive(best_ > 0);
  if (GameObject* t = tick.get()) t->setLocalScale({0.0f, 0.0f, 1.0f});
  if (GameObject* n = newBest.get()) n->setActive(false);
  if (Text* t = bestText.get()) {
    t->text = best_ > 0 ? "BEST " + floatText(static_cast<float>(best_) / 10.0f) + "m" : "";
    t->setEnabled(false);
  }
}

void BestDistance::onAfterUpdate() {
  ProgressBar* bar = progressBar.get();
  if (!bar) return;
  if (bar->roadLevel != shownLevel_ || bar->currentLevelLength != shownLength_) ShowLevel(*bar);

  if (best_ > 0) {
    const float best = static_cast<float>(best_) / 10.0f;
    // Where the counted distance (X plus the launch distance so far) reaches
    // the best: the pair passes the marker as the bar passes the tick.
    if (GameObject* m = marker.get()) {
      const Vec3 p = m->position();
      m->setPosition({best + kStartX - bar->firstFlyLength, p.y, p.z});
    }
    if (GameObject* t = tick.get()) {
      const float share = bar->currentLevelLength > 0.0f ? best / bar->currentLevelLength : -1.0f;
      // Off the bar (a best beyond this level's end) it shrinks away.
      const bool onBar = share >= 0.0f && share <= 1.0f;
      const float s = onBar ? 1.0f : 0.0f;
      t->setLocalScale({s, s, 1.0f});
      if (UiRect* r = t->getComponent<UiRect>(); r && onBar) r->anchorMin.x = r->anchorMax.x = share;
    }
    if (Image* image = tickImage.get()) image->color = bar->currentLength > best ? passedColor : tickColor_;
  }

  if (!judged_)
    if (GameObject* panel = resultPanel.get(); panel && panel->activeInHierarchy()) Judge(*bar);
}

void BestDistance::ShowLevel(const ProgressBar& bar) {
  // The first showing is the bar's start, not a change.
  const bool change = shownLevel_ != 0;
  shownLevel_ = bar.roadLevel;
  shownLength_ = bar.currentLevelLength;
  if (Text* t = roadText.get()) {
    writeNumber(t->text, "ROAD ", shownLevel_, "");
    if (change) pop(*t);
  }
  if (Text* t = goalText.get()) {
    const float length = shownLength_;
    if (length >= 0.0f && length < 2e9f && length == std::floor(length))
      writeNumber(t->text, "", static_cast<std::int32_t>(length), "m");
    else t->text = floatText(length) + "m";
    if (change) pop(*t);
  }
}

void BestDistance::Judge(const ProgressBar& bar) {
  judged_ = true;
  const std::int32_t run = TenthsOf(bar.currentLength);
  beaten_ = run > best_;
  if (beaten_) {
    writeKey(keys::BestDistance, run);
    if (GameObject* n = newBest.get()) {
      n->setActive(true);
      if (Text* label = n->getComponent<Text>()) pop(*label);
    }
  } else if (Text* t = bestText.get()) {
    t->setEnabled(best_ > 0);
  }
}

}  // namespace sf::game
