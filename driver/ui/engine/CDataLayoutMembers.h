// CData's page-layout members: the watermark's selection and placement, the layout scaling and
// normalisation, the page geometry, the duplex chains and layout setters, and duplex, binding
// edge, collate and the special paper mode.
// Included once, inside the public part of class CData (CData.h); not a header of its own.

    // Watermark selection and placement (CDataWatermark.cpp) ------------------------------------
    void SetWatermarkState(std::uint16_t state);
    void SelectWatermark(std::int16_t index);
    void ValidateWatermark();
    void UpdateWatermarkPlacement();
    void UpdateWatermarkAspect();
    void SetWatermarkRect(std::int32_t w, std::int32_t h);

    // Page layout scaling and normalisation (CDataLayoutScale.cpp) -----------------------------
    // The page geometry of one layout pass, device dots (the order of the record).
    struct PageGeometry {
        std::int32_t outputSize[2];
        std::int32_t outputMargins[4];
        std::int32_t marginDifference;
        std::int32_t secondMargins[4];
        std::int32_t documentSize[2];
        std::int32_t documentMargins[4];
        std::int32_t logicalSize[2];
        std::int32_t logicalOffsets[4];
        std::int32_t logical[2];   // the scale pair: the resolution means 100 %
        std::int32_t scaled[2];    // the scaled document size
    };
    // The 16-bit word that classifies the page layout (fit, N-up, poster, duplex, roll group).
    std::uint16_t GetLayoutFlags();
    // 1 when the layout word is one of the borderless roll layouts, whose paper-size look-up
    // widens the paper by its side margins.
    int IsBorderlessRollLayout() { return IsBorderlessRollWord(GetLayoutFlags()) ? 1 : 0; }
    static bool IsBorderlessRollWord(std::uint16_t L);
    std::int32_t GetBindingMarginIn360() const;
    // The scale pair S and the scaled size O of printable document size P on printable paper size
    // Q for the layout word; written into the geometry too when it is given. Sizes or resolutions
    // of 0 or less give 100 % (S the resolution, O 0 x 0).
    // The computations of ComputeLayoutScale (P the printable page, Q the printable paper, out the
    // scale pair S and the scaled size O, device dots); the caller has checked the sizes.
    void ScaleToFit(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const;
    void ScaleToCover(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const;
    void ScaleNUp(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const;
    void ScaleNUpPercent(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const;
    void ScalePoster(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const;
    void ScalePosterPercent(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const;
    void ScaleFixedPercent(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const;
    void ScaleBindingHalf(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const;
    void ScaleBindingHalfPercent(const std::int32_t P[2], const std::int32_t Q[2], std::int32_t S[2], std::int32_t O[2]) const;
    void ComputeLayoutScale(const std::int32_t P[2], const std::int32_t Q[2], PageGeometry* geometry,
                            std::int32_t S[2], std::int32_t O[2]);
    // Brings every value of a merged DEVMODE into the ranges the model allows; 1.
    int NormalizeDevModeValues();

    // Page geometry (CDataPageLayout.cpp); sizes in 1/360 inch, the geometry in device dots -------
    // The size of a paper code (the user-defined size, a user paper, a model paper, else A4) with
    // the borderless additions of the layout word; outputPaper 1 for the output paper. 1.
    int GetPaperSize(int code, std::int32_t size[2], int outputPaper);
    using CDevMode::GetPaperSize;  // dmPaperSize
    // which 0 the document paper, 1 the output paper, 255 nothing: size, margins, the binding
    // margin's increase and the margin difference of symmetric margins. 1.
    int GetPaperSizeAndMargins(std::int32_t size[2], std::int32_t margins[4], std::int32_t second[4],
                               std::int32_t* extra, int which);
    void ComputePageMetrics(PageGeometry& geometry);
    int GetMaxPosterLayout();
    int GetPosterLimit();

    // Duplex chains and layout setters (CDataDuplexChain.cpp) ------------------------------------
    // The binding-margin range (minimum, maximum) in unit 1 (0.1 mm) or another (0.01 inch).
    void GetDuplexMarginRange(std::uint16_t range[2], int unit);
    void GetDuplexMarginRangeForUnit(std::uint16_t range[2]);
    void ChangeDuplex(int v);
    void UpdateDuplexSettings();
    void SetDuplexMode(int keepManual);
    void FixBookletBindingEdge();
    // 0 simplex, 1 manual, 2 automatic, 3 the second automatic kind; 1 done, 0 other n.
    int SetDuplexType(int n);
    void UpdatePageLayoutAndScale();
    void SetPageStateFlag(int on);
    void SetLayoutFlags(std::uint32_t value);
    void ToggleLayoutFlags(std::uint32_t mask);
    void ModifyLayoutFlags(std::uint32_t mask, int on);
    void SetStateFlags472(std::uint32_t value);
    void SetDuplexOptionFlags(int n);
    // wLayout := layout when it differs, then the layout chain.
    void SetLayout(std::int16_t layout);
    // dmOrientation := 1 or 2 (other values change nothing), then the orientation chain: booklet
    // edge, watermark placement, the N-up page order, binding margin and edge.
    void SetOrientation(std::int16_t v);
    // wBindingMargin clamped into the binding-margin range of the current unit.
    void ClampBindingMargin();
    void SetBookletDuplex();
    void SetStandardDuplex();
    // wBindingEdge := 0, 1 or 2, the duplex value for it, the page layout.
    void SetBindingEdge(std::uint16_t edge);
    void SetBindingEdge0() { SetBindingEdge(0); }
    void SetBindingEdge1() { SetBindingEdge(1); }
    void SetBindingEdge2() { SetBindingEdge(2); }

    // Duplex, binding edge, collate and special paper mode (CDataDuplex.cpp) ----------------------
    int IsOutputPaperTall();
    int GetDuplexForBindingEdge();
    void ChooseDuplexForBindingEdge();
    void FixBindingEdgeForLayout();
    int CheckBindingCombination(int duplex, int edge, int orientation, int kind);
    void SetCollate(int onChange);
    void ApplySourceOptionClass(int onChange);
    void UpdateDuplexDependencies(std::int32_t = -1, std::int32_t = -1, std::int32_t = -1);
    void RefreshDuplexDependencies() { UpdateDuplexDependencies(-1, -1, -1); }
    void FollowModelPaperWithPrintedPaper();
    int IsSourceAllowedForMedia(int binId);
    int IsDuplexValueAllowed(int d);
    int IsSpecialPaperModeAvailable();
    void SetSpecialPaperMode(int v);
    void SelectSpecialPaperExtension(int d);
    // The 1-based row of the second extension list the current media record names for its colour.
    int GetModeEntryIndex(std::uint16_t* index);
    void ApplyExtListBDefaults();
