#include "forms/masters/code_master_entry.h"

#include <QFormLayout>
#include <QHBoxLayout>

#include "engine/query.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

CodeMasterEntry::CodeMasterEntry(Shell& shell, const Layout& layout)
    : shell_(shell), ctx_(shell.session, shell.company, layout.scx), layout_(layout) {
  setObjectName(QString::fromStdString(layout.object));
  setWindowTitle(QString::fromStdString(layout.caption));
  setModal(true);
  ctx_.attach(this);
  controls::MasterHandover& h = controls::masterHandover(shell.session);
  addmode = h.addmode;
  frmmaster = h.frmmaster;
  code = addmode ? std::string() : h.code21;

  auto* form = new QFormLayout(this);
  engine::Table& table = pm::openMaster(shell.session, layout.alias);
  int n = 0;
  for (const EntryField& f : layout.fields) {
    ++n;
    auto* label = new controls::lbl(this, QString("lbl%1").arg(n), QString::fromStdString(f.label));
    if (!f.lookup.empty()) {
      auto* list = new controls::dropdownlst(this, QString::fromStdString("cmb" + f.field));
      const std::string alias = f.lookup;
      list->source = [alias](Session& s) {
        engine::Table& t = pm::openMaster(s, alias);
        return engine::query::orderBy(t, [](const engine::Record& r) { return r.text("name"); }, false, {},
                                      {"name", "code"});
      };
      list->ialias = "c" + layout.object + f.field;
      list->setSourcetype(3);
      form->addRow(label, list);
      choices_.push_back(list);
      boxes_.push_back(nullptr);
      continue;
    }
    auto* box = new controls::txt(this, QString::fromStdString("txt" + f.field), f.kind);
    if (f.kind == controls::txt::Kind::Number) {
      const int index = table.fieldIndex(f.field);
      if (index >= 0) box->setDecimals(table.fields()[static_cast<std::size_t>(index)].decimals);
    }
    int width = f.maxLength;
    if (width == 0 && f.kind == controls::txt::Kind::Text) {
      const int index = table.fieldIndex(f.field);
      if (index >= 0) width = table.fields()[static_cast<std::size_t>(index)].width;
    }
    if (width > 0) box->setMaxLength(width);
    if (f.yesNo) box->setMaxLength(1);
    form->addRow(label, box);
    boxes_.push_back(box);
    choices_.push_back(nullptr);
  }
  auto* buttons = new QHBoxLayout;
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  form->addRow(buttons);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
}

controls::txt* CodeMasterEntry::box(const std::string& field) const {
  for (std::size_t i = 0; i < layout_.fields.size(); ++i)
    if (layout_.fields[i].field == field) return boxes_[i];
  return nullptr;
}

controls::dropdownlst* CodeMasterEntry::choice(const std::string& field) const {
  for (std::size_t i = 0; i < layout_.fields.size(); ++i)
    if (layout_.fields[i].field == field) return choices_[i];
  return nullptr;
}

void CodeMasterEntry::setText(const std::string& field, const std::string& value) {
  if (controls::txt* b = box(field)) b->setText(QString::fromStdString(value));
}

void CodeMasterEntry::load() {
  if (addmode) {
    controls::prepareNewEntry(this);
    return;
  }
  engine::Table& table = pm::openMaster(shell_.session, layout_.alias);
  const std::string key = pm::trimmed(code);
  pm::withRow(table, [&](const engine::Record& r) { return r.trimmed("code") == key; },
              [&](const engine::Record& r) {
                for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
                  const EntryField& f = layout_.fields[i];
                  if (choices_[i]) {
                    choices_[i]->setSeleval(r.trimmed(f.field));
                  } else if (f.yesNo) {
                    boxes_[i]->setText(r.logical(f.field) ? "Y" : "N");
                  } else if (f.kind == controls::txt::Kind::Text) {
                    boxes_[i]->setText(QString::fromStdString(r.trimmed(f.field)));
                  } else {
                    boxes_[i]->setValue(r.value(f.field));
                  }
                }
              });
}

pm::RowValues CodeMasterEntry::values() const {
  pm::RowValues out;
  for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
    const EntryField& f = layout_.fields[i];
    if (choices_[i]) {
      out.emplace_back(f.field, choices_[i]->seleval());
    } else if (f.yesNo) {
      out.emplace_back(f.field, boxes_[i]->text().trimmed().toUpper() == "Y");
    } else if (f.kind == controls::txt::Kind::Text) {
      // Names and codes are typed in capitals; an e-mail address keeps its case.
      const QString text = f.field == "email" ? boxes_[i]->text() : boxes_[i]->text().toUpper();
      out.emplace_back(f.field, pm::trimmed(text.toStdString()));
    } else {
      out.emplace_back(f.field, boxes_[i]->value());
    }
  }
  return out;
}

void CodeMasterEntry::nextEntry() {
  boxes_.front()->setText("");
  boxes_.front()->setFocus();
}

bool CodeMasterEntry::save() {
  const std::optional<std::string> saved = write(values());
  if (!saved) return false;
  controls::MasterHandover& h = controls::masterHandover(shell_.session);
  h.code21 = keyAfterSave(*saved);
  if (addmode && frmmaster) {
    nextEntry();
    return true;
  }
  accept();
  return true;
}

}  // namespace orv::forms::masters
