#pragma once
// `invproductionprdaddrw`: one raw-material row of a finished line of a
// production receipt (product, batch, pack, unit, Qty boxes, Loose
// pieces). Opened to add it stays open for one material after another of
// the same finished line until Exit; opened to edit it closes after its
// save. Leaving Product in add mode proposes the finished line's boxes and
// its loose pieces brought to the material's pack. Each save is one unit
// (programs/production saveRawRow).
#include <string>

#include "forms/inv/invproductionprdadd.h"

namespace orv::forms::inv {

class invproductionprdaddrw : public ProductionLineScreen {
  Q_OBJECT
 public:
  // `seunq21` blank with `addmode21`: a new row of finished line `eunq21`.
  invproductionprdaddrw(Shell& shell, invproductionshowadd& entry, const std::string& eunq21,
                        const std::string& seunq21, bool addmode21, QWidget* parent = nullptr);
  bool save();

 protected:
  void productLeft() override;

 private:
  std::string eunq_, seunq_;
  bool addmode_;
};

}  // namespace orv::forms::inv
