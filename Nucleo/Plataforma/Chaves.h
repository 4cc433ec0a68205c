// Every settings section and key of the program, in one place. Windows read and write their keys
// through Configuracao() with these names only.
#ifndef NUCLEO_PLATAFORMA_CHAVES_H
#define NUCLEO_PLATAFORMA_CHAVES_H

namespace Chave {

// Placement of a window, under a section the window chooses (the main window uses the root).
inline constexpr char Top[] = "Top";
inline constexpr char Left[] = "Left";
inline constexpr char Width[] = "Width";
inline constexpr char Height[] = "Height";
inline constexpr char Status[] = "Status";

// Main window, at the root.
inline constexpr char ExibirBarraFerramentas[] = "exibirBarradeFerramentas";
inline constexpr char ExibirBarraStatus[] = "exibirBarradeStatus";
inline constexpr char ExibirLogMensagens[] = "exibirLogdeMensagens";
inline constexpr char DlgOpen[] = "dlgOpen";
inline constexpr char ShellOpen[] = "ShellOpen";

// Recent cases: section "Files", values "File_" followed by the index.
inline constexpr char SecaoArquivos[] = "Files";
inline constexpr char PrefixoArquivo[] = "File_";

// Library paths: section "Paths".
inline constexpr char SecaoCaminhos[] = "Paths";
inline constexpr char LibModels[] = "LIBMODELS";
inline constexpr char LibGraphs[] = "LIBGRAPHS";
inline constexpr char LibCables[] = "LIBCABLES";

// Load-flow report: section "Flow" (also its placement). The short-circuit window keeps keys of
// the same names in its own section.
inline constexpr char SecaoFlow[] = "Flow";
inline constexpr char Vlim[] = "Vlim";
inline constexpr char Vlow[] = "Vlow";
inline constexpr char Vhigh[] = "Vhigh";

// Short-circuit window: section "ShortCircuit" (also its placement), with Vlim, Vlow and Vhigh.
inline constexpr char SecaoShortCircuit[] = "ShortCircuit";
inline constexpr char Ipu[] = "Ipu";
inline constexpr char Vpu[] = "Vpu";
inline constexpr char Spu[] = "Spu";
inline constexpr char NumViz[] = "numViz";
inline constexpr char Split[] = "Split";

// Graph windows: section "Grafico" (also their placement, shared by every graph window).
inline constexpr char SecaoGrafico[] = "Grafico";
inline constexpr char TreeWidth[] = "TreeWidth";
inline constexpr char TreeVisible[] = "TreeVisible";

// Simulation windows: section "Simulacao" (placement of all of them, log height, last events file)
// with one sub-section per kind ("Completa", "Rapida") holding its step, tolerance and iterations.
inline constexpr char SecaoSimulacao[] = "Simulacao";
inline constexpr char LstViewLogHeight[] = "lstViewLogHeight";
inline constexpr char UltimoEventoImportado[] = "UltimoEventoImportado";
inline constexpr char DTempo[] = "dtempo";
inline constexpr char MaxToler[] = "maxtoler";
inline constexpr char MaxIters[] = "maxiters";
// The combined window's step of the complete method, beside the fast window's options.
inline constexpr char DTempoCompleta[] = "dtempoCompleta";

} // namespace Chave

#endif
