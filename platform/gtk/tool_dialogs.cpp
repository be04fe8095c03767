#include "platform/gtk/tool_dialogs.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <optional>

namespace platform {

namespace {

// The dialog's own font; its dialog units size and place every control.
constexpr const char* kDialogFont = "IPAPGothic 9";

constexpr const char* kToolCss =
    "* { font-family: \"IPAPGothic\"; font-size: 9pt; }\n"
    // Controls take the rectangles the dialog units give, not the theme's.
    ".vx-submit button { min-height: 0; min-width: 0; padding: 0 2px; }\n"
    ".vx-submit entry { min-height: 0; padding: 0 3px; }\n"
    // The default push button stands out, as Return presses it.
    ".vx-submit button.default { border-color: #2a2a2a; }\n";

// The note line under the buttons (x, y, width, height in dialog units), and
// the dialog's height with it.
constexpr int kNoteRect[4] = {12, 58, 155, 18};
constexpr int kNoteBottom = 84;

// Dialog units: a quarter of the average Latin letter width across, an
// eighth of the character height down.
struct DialogUnits {
  // The sizes used when measuring yields nothing. With 6 by 12, x(50) is (300 + 2) / 4 = 75 pixels
  // and y(14) is (168 + 4) / 8 = 21; the added 2 and 4 round to the nearest pixel.
  int avgCharWidth = 6;
  int charHeight = 12;
  int x(int units) const { return (units * avgCharWidth + 2) / 4; }
  int y(int units) const { return (units * charHeight + 4) / 8; }
};

// Lays out all 52 letters in the dialog font and averages their width. Dividing by 26 gives twice
// the average, so adding 1 and halving rounds it: 312 pixels give 12, then 13 / 2 = 6.
DialogUnits measureDialogUnits(GtkWidget* widget) {
  DialogUnits units;
  PangoLayout* layout = gtk_widget_create_pango_layout(
      widget, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  PangoFontDescription* font = pango_font_description_from_string(kDialogFont);
  pango_layout_set_font_description(layout, font);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  pango_font_description_free(font);
  g_object_unref(layout);
  // Rounded the way the dialog manager rounds its base units.
  if (width > 0) units.avgCharWidth = (width / 26 + 1) / 2;
  if (height > 0) units.charHeight = height;
  return units;
}

// GTK takes only UTF-8, so text with invalid bytes is passed on with those replaced; valid text
// comes back unchanged.
std::string validText(const std::string& text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  gchar* mended = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string result = mended;
  g_free(mended);
  return result;
}

void drainEvents() {
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace

struct GtkToolDialogs::State {
  int toolkit = 0;  // 0 not tried, 1 running, -1 no display
  GtkWidget* window = nullptr;
  GtkWidget* nameBox = nullptr;
  GtkWidget* defaultButton = nullptr;
  GMainLoop* loop = nullptr;
  // The event waitEvent is waiting for; empty while none has arrived since the wait began.
  std::optional<DialogEvent> pending;
  bool shown = false;

  // Tries the toolkit once and remembers the outcome, so a failed start is not tried again by
  // later calls.
  bool ensureToolkit() {
    if (toolkit == 0) {
      // The C locale stays in force: numbers parse and print the same everywhere.
      gtk_disable_setlocale();
      toolkit = gtk_init_check(nullptr, nullptr) ? 1 : -1;
      if (toolkit == 1) {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, kToolCss, -1, nullptr);
        // Added for the whole screen, so the font rule reaches the message boxes too, while the
        // .vx-submit rules touch only the dialog. The screen keeps its own reference, which is why
        // ours can be dropped.
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                                  GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(css);
      }
    }
    return toolkit == 1;
  }

  // The loop is null until the first waitEvent, hence the check.
  void deliver(DialogEvent event) {
    pending = event;
    if (loop != nullptr) g_main_loop_quit(loop);
  }

  static void onSend(GtkButton*, gpointer self) {
    static_cast<State*>(self)->deliver(DialogEvent::Send);
  }
  static void onShowRanking(GtkButton*, gpointer self) {
    static_cast<State*>(self)->deliver(DialogEvent::ShowRanking);
  }
  // The close box only reports; the tool decides what ends.
  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<State*>(self)->deliver(DialogEvent::Close);
    // TRUE stops GTK's default handling, which would destroy the window and leave the pointers in
    // State dangling.
    return TRUE;
  }
};

GtkToolDialogs::GtkToolDialogs() : state_(std::make_unique<State>()) {}

GtkToolDialogs::~GtkToolDialogs() {
  if (state_->loop != nullptr) g_main_loop_unref(state_->loop);
}

BoxAnswer GtkToolDialogs::show(const std::string& text, const std::string& caption,
                               BoxButtons buttons, bool ownedByDialog) {
  // Without a display nobody can answer, so a question counts as answered Yes.
  const BoxAnswer fallback = buttons == BoxButtons::YesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
  if (!state_->ensureToolkit()) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return fallback;
  }
  GtkWindow* owner = ownedByDialog && state_->window ? GTK_WINDOW(state_->window) : nullptr;
  // The text goes in through "%s" so that a percent sign in it is shown as it is, not read as a
  // format.
  GtkWidget* box = gtk_message_dialog_new(owner, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                          GTK_BUTTONS_NONE, "%s", validText(text).c_str());
  gtk_window_set_title(GTK_WINDOW(box), validText(caption).c_str());
  gtk_window_set_position(GTK_WINDOW(box),
                          owner ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  // Fixed labels: the box reads the same whatever the locale.
  int defaultResponse = GTK_RESPONSE_OK;
  if (buttons == BoxButtons::YesNo) {
    gtk_dialog_add_button(GTK_DIALOG(box), "はい", GTK_RESPONSE_YES);
    gtk_dialog_add_button(GTK_DIALOG(box), "いいえ", GTK_RESPONSE_NO);
    defaultResponse = GTK_RESPONSE_YES;
  } else {
    gtk_dialog_add_button(GTK_DIALOG(box), "OK", GTK_RESPONSE_OK);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(box), defaultResponse);
  GtkWidget* defaultButton = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), defaultResponse);
  if (defaultButton != nullptr) gtk_widget_grab_focus(defaultButton);
  const int response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  // Lets GTK finish taking the box off the screen before the caller goes on, as no main loop may
  // run for a while.
  drainEvents();
  if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
  // Closing the box without a button gives neither response, and so counts as No.
  return response == GTK_RESPONSE_YES ? BoxAnswer::Yes : BoxAnswer::No;
}

bool GtkToolDialogs::openDialog(DialogForm form, const std::string& note) {
  State& s = *state_;
  if (!s.ensureToolkit()) return false;
  if (s.window != nullptr) gtk_widget_destroy(s.window);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  s.window = window;
  gtk_window_set_title(GTK_WINDOW(window), "ランキング送信");
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_style_context_add_class(gtk_widget_get_style_context(window), "vx-submit");
  g_signal_connect(window, "delete-event", G_CALLBACK(State::onDelete), &s);

  const DialogUnits du = measureDialogUnits(window);
  GtkWidget* fixed = gtk_fixed_new();
  gtk_widget_set_size_request(fixed, du.x(171), du.y(note.empty() ? 61 : kNoteBottom));
  gtk_container_add(GTK_CONTAINER(window), fixed);
  auto place = [&](GtkWidget* control, int x, int y, int width, int height) {
    gtk_widget_set_size_request(control, du.x(width), du.y(height));
    gtk_fixed_put(GTK_FIXED(fixed), control, du.x(x), du.y(y));
  };

  const bool registerOnly = form == DialogForm::RegisterOnly;
  GtkWidget* send = gtk_button_new_with_label(registerOnly ? "登録" : "送信");
  place(send, 50, 39, 46, 14);
  g_signal_connect(send, "clicked", G_CALLBACK(State::onSend), &s);
  if (!registerOnly) {
    GtkWidget* showRanking = gtk_button_new_with_label("ランキング表示");
    place(showRanking, 105, 39, 55, 14);
    g_signal_connect(showRanking, "clicked", G_CALLBACK(State::onShowRanking), &s);
  }

  // Shown but not editable: the name comes from config.ini or the login.
  GtkWidget* nameBox = gtk_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(nameBox), 1);
  gtk_entry_set_activates_default(GTK_ENTRY(nameBox), TRUE);
  gtk_widget_set_sensitive(nameBox, FALSE);
  place(nameBox, 30, 14, 72, 14);
  s.nameBox = nameBox;

  GtkWidget* label = gtk_label_new("名前");
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  place(label, 12, 17, 15, 8);

  if (!note.empty()) {
    GtkWidget* noteLine = gtk_label_new(validText(note).c_str());
    gtk_label_set_xalign(GTK_LABEL(noteLine), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(noteLine), 0.0f);
    // Its lines break where the text breaks them: a wrapped label would
    // ask the fixed layout for the height of its narrowest form.
    place(noteLine, kNoteRect[0], kNoteRect[1], kNoteRect[2], kNoteRect[3]);
  }

  // Return presses the default button wherever the focus is.
  gtk_widget_set_can_default(send, TRUE);
  gtk_window_set_default(GTK_WINDOW(window), send);
  s.defaultButton = send;
  s.shown = false;
  return true;
}

// Without an open dialog the text is dropped, not kept for the next one; openDialog has to come
// first.
void GtkToolDialogs::setNameText(const std::string& text) {
  if (state_->nameBox != nullptr)
    gtk_entry_set_text(GTK_ENTRY(state_->nameBox), validText(text).c_str());
}

std::string GtkToolDialogs::nameText() {
  if (state_->nameBox == nullptr) return {};
  return gtk_entry_get_text(GTK_ENTRY(state_->nameBox));
}

// Blocks until a button or the close box reports. The window stays open afterwards, so the caller
// can wait again; with no dialog open it answers Close at once instead of blocking for ever.
DialogEvent GtkToolDialogs::waitEvent() {
  State& s = *state_;
  if (s.window == nullptr) return DialogEvent::Close;
  if (!s.shown) {
    gtk_widget_show_all(s.window);
    gtk_widget_grab_focus(s.defaultButton);
    s.shown = true;
  }
  gtk_window_present(GTK_WINDOW(s.window));
  // Forgets an event left from before, so only one raised during this wait is returned.
  s.pending.reset();
  // Made once and reused by later waits; the destructor releases it.
  if (s.loop == nullptr) s.loop = g_main_loop_new(nullptr, FALSE);
  while (!s.pending) g_main_loop_run(s.loop);
  return *s.pending;
}

}  // namespace platform

namespace platform {

ToolDialogs& gtkToolDialogs() {
  static GtkToolDialogs dialogs;
  return dialogs;
}

}  // namespace platform
