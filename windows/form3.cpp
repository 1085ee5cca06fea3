// The how-to-play window: the instructions over manual.jpg, a note on the keyboard, and OK.
#include "windows/form3.h"

#include <string>
#include <utility>

#include "toolkit/picture.h"

namespace {

// One entry per line; the label holds them joined by CR LF, a blank line separating paragraphs.
// clang-format off
constexpr const char* kManual[] = {
    "【ゲームの内容】",
    "さすらいのダンサー「ゼドロくん」は、今夜ふらりとディスコ「ＫＯＳＴＲＡＶＥ」に迷い込みました。そこで出会ったのは、まばゆいばかりのディスコクイーン。彼女のハートを射止めるには、華麗なダンスで女の子たちをメロメロにして、フロアの誰よりも目立ち、強烈なインパクトを与えなければなりません。",
    "",
    "【ゲームのルール】",
    "ゼドロくんを操って、同じ色の女の子を上下・左右・斜めの８方向のどれかに３人以上並べ、次々に消していきましょう。ＩＭＰＡＣＴの数だけ女の子を消すとステージクリアです。全６ステージをクリアすると、エンディングが待っています。",
    "",
    "身動きがとれなくなったら、女の子にカクテルをあげて立ち去ってもらいましょう。カクテルは４杯しかありませんが、なくなったときは各ステージの始めに１杯だけ追加されます。カクテルがないのに身動きのとれない状態で踊ると、ゲームオーバーです。",
    "",
    "ステージが進むと「お邪魔キャラクタ」が現れます。お邪魔キャラクタは並べても消えず、カクテルをあげても立ち去りません。",
    "",
    "●お邪魔キャラクタの紹介",
    "・ダンシングフラワー（ステージ２から）　踊ると女の子と同じように近づいてきます。",
    "・観葉植物（ステージ３から）　決して動きません。うまく利用しましょう。",
    "・黒服（ステージ５から）　踊るとゼドロくんのそばまで一気に飛んできます。要注意！",
    "",
    "",
    "【難易度の設定】",
    "メニューの「オプション」→「ゲームレベル」で、３つの難易度から選べます。最初は「標準」になっています。難易度はタイトル画面でのみ変更でき、変更するとコンティニューはできなくなります。なお「やさしい」では、スコアランキングに登録されません。",
    "",
    "【操作方法】",
    "操作はすべてキーボードで行います。",
    "",
    "●ゲーム中",
    "・カーソルキー　ゼドロくんの移動",
    "・Ｚキー　ダンス。上下左右それぞれの方向で、いちばん近いキャラクタが近づいてきます。キャラクタがいない方向からは、「ＮＥＸＴ」の女の子がフロアに入ってきます。これを利用して女の子を並べましょう。",
    "・Ｘキー　シャウト。並んでいる女の子が消えます。",
    "・Ｃキー　カクテル。上下左右にいる女の子が消えます。",
    "・Ｇキー　ギブアップ（ゲームオーバー）",
    "＊周りを囲まれた状態で踊ると、自動的にカクテルを使います。",
    "",
    "●タイトル画面",
    "・Ｚキー　ゲームスタート",
    "・Ｘキー　スコアランキングを見る",
    "・Ｃキー　コンティニュー",
    "",
    "●ランキング登録",
    "・カーソルキー上下　文字を選びます。",
    "・カーソルキー左右　入力する文字を移動します。",
    "・Ｚキー　登録を決定して、タイトル画面に戻ります。",
    "",
    "●その他の場面",
    "・Ｚキー　次の画面に進みます。",
    "",
    "【ゲームのポイント】",
    "まずは「やさしい」でルールを覚えましょう。女の子の色が少なく、カクテルも毎ステージ補充されます。",
    "",
    "女の子はシャウトしたときにしか消えないので、消すタイミングは自由です。一度にたくさん消すと、その数に応じたボーナスが入ります。",
    "",
    "慣れてきたら「上級者」に挑戦してみましょう。難易度はぐっと上がりますが、ゲーム中のボーナスは２倍になります。",
};
// clang-format on

std::string manual_text() {
  std::string text;
  // Every entry gets its own CR LF, the last one included, so the text ends with a line break and
  // an empty entry becomes a blank line. The std::string wrapper is needed because two C strings
  // can't be joined with +.
  for (const char* line : kManual) text += std::string(line) + "\r\n";
  return text;
}

// clang-format off
constexpr const char* kComment = "（ご注意）　このゲームはキーボード専用です。「日本語入力モード」になっている（画面に入力した文字が表示されるなど）と正しく動作しない場合があります。";
// clang-format on

}  // namespace

// Builds the window and its controls but loads no picture: Form_Load does that and then enables
// OK, so it has to run before the button can be used.
Form3::Form3(tk::Platform& sys, std::function<void()> on_closed)
    : win(sys), sys_(sys), on_closed_(std::move(on_closed)) {
  win.create({.caption = "ゲームの説明",
              .style = tk::WindowStyle::Dialog,
              .client_width = 7035,
              .client_height = 4425});
  win.set_icon(tk::Picture::from_resource("icon.png"));

  pic_manual.create(win, {.width = 6735, .height = 3735, .back = tk::syscolor::kWindowFrame, .border = true});
  // The label is a child of the picture, so its top is measured inside pic_manual. At 15000 high
  // against the picture's 3735, it shows only a part at a time and vsc_manual_Change slides it.
  lbl_manual.create(pic_manual, {.caption = manual_text(),
                                 .left = 120,
                                 .top = 120,
                                 .width = 6495,
                                 .height = 15000,
                                 .fore = tk::syscolor::kHighlightText});
  vsc_manual.create(win, {.left = 6720,
                          .width = 255,
                          .height = 3735,
                          .min = 0,
                          .max = 10000,
                          .small_change = 500,
                          .large_change = 2000});
  // The handlers capture this, which stays valid because Form3 can be neither copied nor moved.
  vsc_manual.on_change = [this] { vsc_manual_Change(); };
  // Spans 120 to 5535 across, which leaves it clear of the OK button starting at 5640.
  lbl_manual_comment.create(win,
                            {.caption = kComment, .left = 120, .top = 3840, .width = 5415, .height = 735});
  cmb_manual.create(win, {.caption = "OK",
                          .left = 5640,
                          .top = 3840,
                          .width = 1215,
                          .height = 495,
                          .font = {"ＭＳ Ｐゴシック", 11.25, true, false},
                          .enabled = false,
                          .is_default = true});
  cmb_manual.on_click = [this] { cmb_manual_Click(); };
  win.on_close_request = [this] { unload(); };
}

Form3::~Form3() = default;

void Form3::Form_Load() {
  // The picture is named without a folder, so the current folder must be set before the load.
  sys_.chdir_program_folder();
  pic_manual.set_picture(tk::load_picture(sys_, "manual.jpg"));
  cmb_manual.set_enabled(true);
}

// The position is worked out afresh from the bar's value, so repeated scrolling adds up no error.
// Value 0 gives the starting top of 120, one large step of 2000 gives -1880, and the maximum of
// 10000 gives -9880.
void Form3::vsc_manual_Change() { lbl_manual.set_top(120 - vsc_manual.value()); }

void Form3::cmb_manual_Click() {
  cmb_manual.set_enabled(false);
  unload();
}

void Form3::Form_Unload(int& /*Cancel: left as it is, so the window always closes*/) {
  cmb_manual.set_enabled(false);
}

// Both ways of closing, OK and the close box, end up here. on_closed_ must stay the last
// statement: the window is destroyed once it closes, so no member may be touched after the call,
// here or in cmb_manual_Click.
void Form3::unload() {
  int Cancel = 0;
  Form_Unload(Cancel);
  on_closed_();
}
